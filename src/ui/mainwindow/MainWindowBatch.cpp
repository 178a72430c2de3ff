// The basic settings for several selected devices: the device menu's entry
// and the tile menu's open one dialog over the selection.

#include "mainwindow/MainWindow.h"

#include "session/ProgramTexts.h"
#include "windows/BatchSettingsDialog.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>

void MainWindow::createBatchMenu()
{
    // Needs createListFileMenu() to have run, because the entry takes its place from
    // m_exportListAction. It starts disabled, as nothing can be selected yet.
    m_batchSettingsAction = new QAction(m_deviceMenu);
    m_batchSettingsAction->setObjectName(QStringLiteral("mi_BatchSettings"));
    m_batchSettingsAction->setEnabled(false);
    // After the web upgrade, before the list file entries.
    m_deviceMenu->insertAction(m_exportListAction, m_batchSettingsAction);
    connect(m_batchSettingsAction, &QAction::triggered, this, [this] {
        if (m_deviceList)
            openBatchSettings(m_deviceList->selectedIds());
    });
    // Checked again on opening, since devicesShown() can change without a signal from the list.
    connect(m_deviceMenu, &QMenu::aboutToShow, this, &MainWindow::updateBatchMenu);
}

// Needs m_deviceList to exist, unlike createBatchMenu(), whose slot tests it on each click.
void MainWindow::connectBatchMenu()
{
    connect(m_deviceList, &DeviceListView::batchSettingsRequested, this, &MainWindow::openBatchSettings);
    connect(&m_deviceList->selection(), &QItemSelectionModel::selectionChanged, this, &MainWindow::updateBatchMenu);
    // A cleared list drops its selection without a word of it.
    connect(&m_deviceList->model(), &QAbstractItemModel::modelReset, this, &MainWindow::updateBatchMenu);
    connect(&m_deviceList->model(), &QAbstractItemModel::rowsRemoved, this, &MainWindow::updateBatchMenu);
    updateBatchMenu();
}

void MainWindow::retranslateBatchMenu()
{
    m_batchSettingsAction->setText(langText("lang_Menu_BatchSettings"));
}

void MainWindow::updateBatchMenu()
{
    // devicesShown() comes first because it also keeps a null m_deviceList from being used.
    m_batchSettingsAction->setEnabled(devicesShown() && !m_deviceList->selectedIds().isEmpty());
}

void MainWindow::openBatchSettings(const QList<quint64> &ids)
{
    if (!devicesShown() || ids.isEmpty())
        return;
    // One visible dialog at a time: a second request raises it, and the new ids are dropped. A
    // dialog already closed but still waiting for its deletion is hidden, so it is passed over.
    for (auto *open : findChildren<BatchSettingsDialog *>(QStringLiteral("frm_BatchSettings"))) {
        if (open->isVisible()) {
            open->raise();
            open->activateWindow();
            return;
        }
    }
    auto *dialog = new BatchSettingsDialog(m_engine, ids, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // The dialog sends the signal itself, so it is still alive when its label is read. The text
    // outlives it in the status line.
    connect(dialog, &BatchSettingsDialog::batchFinished, this,
            [this, dialog] { stateInfo(0, dialog->m_infoLabel->text()); });
    dialog->show();
}
