// The basic settings for several selected devices: the device menu's entry
// and the tile menu's open one dialog over the selection.

#include "mainwindow/MainWindow.h"

#include "session/ProgramTexts.h"
#include "windows/BatchSettingsDialog.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>

void MainWindow::CreateBatchMenu()
{
    mi_BatchSettings = new QAction(N3);
    mi_BatchSettings->setObjectName(QStringLiteral("mi_BatchSettings"));
    mi_BatchSettings->setEnabled(false);
    // After the web upgrade, before the list file entries.
    N3->insertAction(mi_ExportDevList, mi_BatchSettings);
    connect(mi_BatchSettings, &QAction::triggered, this, [this] {
        if (IOTDev)
            OpenBatchSettings(IOTDev->SelectedIds());
    });
    connect(N3, &QMenu::aboutToShow, this, &MainWindow::UpdateBatchMenu);
}

void MainWindow::ConnectBatchMenu()
{
    connect(IOTDev, &TKivo_IOTScrollBox::BatchSettingsRequested, this, &MainWindow::OpenBatchSettings);
    connect(&IOTDev->Selection(), &QItemSelectionModel::selectionChanged, this, &MainWindow::UpdateBatchMenu);
    // A cleared list drops its selection without a word of it.
    connect(&IOTDev->Model(), &QAbstractItemModel::modelReset, this, &MainWindow::UpdateBatchMenu);
    connect(&IOTDev->Model(), &QAbstractItemModel::rowsRemoved, this, &MainWindow::UpdateBatchMenu);
    UpdateBatchMenu();
}

void MainWindow::RetranslateBatchMenu()
{
    mi_BatchSettings->setText(LangText("lang_Menu_BatchSettings"));
}

void MainWindow::UpdateBatchMenu()
{
    mi_BatchSettings->setEnabled(DevicesShown() && !IOTDev->SelectedIds().isEmpty());
}

void MainWindow::OpenBatchSettings(const QList<quint64> &Ids)
{
    if (!DevicesShown() || Ids.isEmpty())
        return;
    for (auto *open : findChildren<BatchSettingsDialog *>(QStringLiteral("frm_BatchSettings"))) {
        if (open->isVisible()) {
            open->raise();
            open->activateWindow();
            return;
        }
    }
    auto *dialog = new BatchSettingsDialog(FEngine, Ids, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &BatchSettingsDialog::batchFinished, this,
            [this, dialog] { StateInfo(0, dialog->lbl_BatchInfo->text()); });
    dialog->show();
}
