/*
 * Builds the device column of the main window and carries out what its buttons, menu entries and
 * tiles ask for. User actions go to the engine's parts (list, search, configuration), and the
 * answers come back as signals that end in the status line or in a message box. A request to
 * connect is only passed on through connectRequested. Tile actions carry a row, which is checked
 * against the device list before use. closeList() deletes the list box and nulls m_list while the
 * panel lives on, so code that can run later tests the pointer first.
 */
#include "mainwindow/DeviceSidePanel.h"

#include "DeviceEngine.h"
#include "assets/Assets.h"
#include "mainwindow/DeviceListFileActions.h"
#include "platform/ArpCache.h"
#include "platform/Services.h"
#include "protocol/Conversions.h"
#include "session/ProgramSession.h"
#include "session/ProgramTexts.h"
#include "widgets/Accessibility.h"
#include "widgets/ColorScheme.h"
#include "widgets/Controls.h"
#include "windows/BatchSettingsDialog.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The search button's left edge, the buttons' size and the room between them.
constexpr int ButtonsLeft = 22;
// With the left edge at 22, the buttons span 22 to 152 and 169 to 299, which stays inside the
// list's right edge at 12 + 295 = 307.
constexpr QSize ButtonSize(130, 35);
constexpr int ButtonGap = 17;

// The list's pictures as the tiles show them, made once for all tiles.
TilePictures tilePictures()
{
    const QSize s24(24, 24), s16(16, 16);
    // Passes a single picture through imgListBitmap() as a list of one. The two address marks
    // below are used as loaded, without this step.
    const auto keyed = [](const QPixmap &picture) { return imgListBitmap(PixmapList{picture}, 0); };
    TilePictures pictures;
    pictures.device = keyed(assetPixmap(QStringLiteral("device24"), s24));
    pictures.foldedArrow = keyed(assetPixmap(QStringLiteral("arrow_down24"), s24));
    pictures.unfoldedArrow = keyed(assetPixmap(QStringLiteral("arrow_up24"), s24));
    pictures.countsRow = keyed(assetPixmap(QStringLiteral("row_io16"), s16));
    pictures.idRow = keyed(assetPixmap(QStringLiteral("row_id16"), s16));
    pictures.macRow = keyed(assetPixmap(QStringLiteral("row_mac16"), s16));
    pictures.addressRow = keyed(assetPixmap(QStringLiteral("row_ip16"), s16));
    pictures.conflict = assetPixmap(QStringLiteral("addr_conflict16"), s16);
    pictures.offSubnet = assetPixmap(QStringLiteral("addr_offsubnet16"), s16);
    return pictures;
}

} // namespace

// The panel keeps references to the session, the services and the engine's parts, so all of them
// have to outlive it. No texts are set here; retranslate() supplies them.
DeviceSidePanel::DeviceSidePanel(ProgramSession &session, Services &services, DeviceEngine &engine, QWidget *parent)
    : FillPanel(parent),
      m_session(session),
      m_services(services),
      m_engine(engine),
      m_devices(engine.devices()),
      m_udpLink(engine.udpLink()),
      m_search(engine.discovery()),
      m_updater(engine.updater()),
      m_config(engine.config())
{
    setColor(ColorScheme::Role::DeviceColumn);
    setFixedWidth(Width);

    // The filter box takes its room from the top of the list.
    m_filterEdit = new QLineEdit(this);
    m_filterEdit->setFixedSize(DeviceTile::TileWidth, FilterHeight);
    m_filterEdit->setClearButtonEnabled(true);
    SchemeFill::attach(m_filterEdit, ColorScheme::Role::PlaceholderText, QPalette::PlaceholderText);
    // The panel sees the box's key presses before the box does, which lets eventFilter() take the
    // down arrow and Escape.
    m_filterEdit->installEventFilter(this);

    m_list = new DeviceListView(m_devices, this);
    m_list->setFrameShape(QFrame::NoFrame);
    // Keyboard focus belongs to the individual tiles, as focusOrder() lists them; the list box
    // itself is no stop on the way.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setPictures(tilePictures());
    m_list->setTabOrderAnchor(m_filterEdit);
    connect(m_filterEdit, &QLineEdit::textChanged, m_list, &DeviceListView::setFilterText);
    connect(m_list, &DeviceListView::actionRequested, this, &DeviceSidePanel::actOnDevice);

    m_searchButton = new QPushButton(this);
    m_addButton = new QPushButton(this);
    m_addButton->setIcon(QIcon(assetPixmap(QStringLiteral("add16"), QSize(16, 16))));
    showSearchIcon();
    connect(m_searchButton, &QPushButton::clicked, this, &DeviceSidePanel::startSearch);
    connect(m_addButton, &QPushButton::clicked, this, &DeviceSidePanel::addRemoteDevice);

    // The column: the filter box and the list from the top, the two buttons
    // at a fixed distance from the bottom.
    auto *column = new QVBoxLayout(this);
    // The right margin is what the list leaves over: 320 - 12 - 295 = 13.
    column->setContentsMargins(Margin, Margin, Width - Margin - ListWidth, BottomMargin);
    column->setSpacing(0);
    auto *filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(DeviceTile::TileLeft, 0, 0, 0);
    filterRow->addWidget(m_filterEdit);
    filterRow->addStretch(1);
    column->addLayout(filterRow);
    column->addSpacing(FilterGap);
    // The only item with a stretch factor in the column: extra height goes to the list, and the
    // buttons keep their distance from the bottom.
    column->addWidget(m_list, 1);
    column->addSpacing(ListToButtons);
    auto *buttons = new QHBoxLayout;
    // The column's margin has already moved the row by 12, so only 22 - 12 = 10 remain to reach
    // the buttons' left edge.
    buttons->setContentsMargins(ButtonsLeft - Margin, 0, 0, 0);
    buttons->setSpacing(ButtonGap);
    for (QPushButton *button : {m_searchButton, m_addButton}) {
        button->setFixedSize(ButtonSize);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);

    // A QShortcut works throughout the window by default, so the find key reaches the filter box
    // wherever the focus is. The old text is selected so that typing replaces it.
    auto *findDevice = new QShortcut(QKeySequence::Find, this);
    connect(findDevice, &QShortcut::activated, m_filterEdit, [this] {
        m_filterEdit->setFocus(Qt::ShortcutFocusReason);
        m_filterEdit->selectAll();
    });

    // The button is off for as long as a search runs, so a click cannot start a second one
    // meanwhile.
    connect(&m_search, &Discovery::searchingChanged, this,
            [this](bool searching) { m_searchButton->setEnabled(!searching); });
    connect(&m_search, &Discovery::nothingFound, this, [this] {
        // Nothing could answer a search that never left.
        if (!m_searchHadNoNetwork)
            emit statusMessage(langText("lang_Hint_SearchNoDev"));
    });
    connect(&m_search, &Discovery::readFailed, this, &DeviceSidePanel::showSearchSendFailure);

    m_batchAction = new QAction(this);
    m_batchAction->setObjectName(QStringLiteral("mi_BatchSettings"));
    m_batchAction->setEnabled(false);
    // The menu entry outlives the list box, hence the test before the selection is read.
    connect(m_batchAction, &QAction::triggered, this, [this] {
        if (m_list)
            openBatchSettings(m_list->selectedIds());
    });
    connect(m_list, &DeviceListView::batchSettingsRequested, this, &DeviceSidePanel::openBatchSettings);
    connect(&m_list->selection(), &QItemSelectionModel::selectionChanged, this, &DeviceSidePanel::updateBatchAction);
    // A cleared list drops its selection without a word of it.
    connect(&m_list->model(), &QAbstractItemModel::modelReset, this, &DeviceSidePanel::updateBatchAction);
    connect(&m_list->model(), &QAbstractItemModel::rowsRemoved, this, &DeviceSidePanel::updateBatchAction);

    m_fileActions = new DeviceListFileActions(session, services.getDialogs(), m_devices, this);
    // saveDeviceList() reports a failure only in the status line. After an import the user also
    // gets a message box, which comes before the import's own result because the signal is sent
    // first.
    connect(m_fileActions, &DeviceListFileActions::listImported, this, [this] {
        if (!saveDeviceList())
            showSaveFailure();
    });
    nameControls();
}

DeviceSidePanel::~DeviceSidePanel() = default;

void DeviceSidePanel::nameControls()
{
    setObjectName(QStringLiteral("pnl_Dev"));
    const std::pair<QWidget *, const char *> names[] = {{m_filterEdit, "edt_DevFilter"},
                                                        {m_list, "IOTDev"},
                                                        {m_searchButton, "btn_Search"},
                                                        {m_addButton, "btn_AddDev"}};
    for (const auto &[widget, name] : names)
        widget->setObjectName(QLatin1String(name));
}

// Has to run once before the panel is first shown, and again after each change of language. The
// buttons' texts are set before the accessible texts, which are read back from them; the file
// actions' captions also serve as titles of their dialogs.
void DeviceSidePanel::retranslate()
{
    const auto caption = [](const char *key) { return spokenCaption(langText(key)); };
    m_searchButton->setText(langText("lang_Btn_SearchDev"));
    m_addButton->setText(langText("lang_Btn_AddDev"));
    m_filterEdit->setPlaceholderText(langText("lang_Hint_DevFilter"));
    m_batchAction->setText(langText("lang_Menu_BatchSettings"));
    m_fileActions->retranslate();
    setAccessibleTexts(m_searchButton, m_searchButton->text());
    setAccessibleTexts(m_addButton, m_addButton->text(), caption("lang_Hint_InputRemoteIP"));
    if (m_list)
        setAccessibleTexts(m_list, caption("lang_Hint_DevNum"));
    setAccessibleTexts(m_filterEdit, m_filterEdit->placeholderText());
}

// Each insertion goes directly before the same action, so the three end up in the order written
// here; a null before appends them. The batch entry is checked once more whenever the menu opens.
void DeviceSidePanel::addMenuActions(QMenu *menu, QAction *before)
{
    menu->insertAction(before, m_batchAction);
    menu->insertAction(before, m_fileActions->exportAction());
    menu->insertAction(before, m_fileActions->importAction());
    connect(menu, &QMenu::aboutToShow, this, &DeviceSidePanel::updateBatchAction);
}

// A snapshot: tiles made later are not in it, so the order has to be asked for again after the
// list has grown. Without a list box only the filter box and the buttons remain.
QList<QWidget *> DeviceSidePanel::focusOrder() const
{
    QList<QWidget *> order{m_filterEdit};
    if (m_list) {
        for (DeviceTile *tile : m_list->tiles())
            order << tile;
    }
    order << m_searchButton << m_addButton;
    return order;
}

bool DeviceSidePanel::eventFilter(QObject *watched, QEvent *event)
{
    // From the filter box the down arrow goes on to the first tile shown,
    // Escape empties the box.
    if (watched == m_filterEdit && event->type() == QEvent::KeyPress && m_list) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down) {
            // Starting at -1 makes the search begin with the first row, and tiles hidden by the
            // filter are passed over. Returning true keeps the key from the box.
            m_list->focusTile(m_list->nextShownTile(-1));
            return true;
        }
        // With the box already empty, Escape is not consumed and goes on to its usual handling.
        if (key == Qt::Key_Escape && !m_filterEdit->text().isEmpty()) {
            m_filterEdit->clear();
            return true;
        }
    }
    return FillPanel::eventFilter(watched, event);
}

void DeviceSidePanel::changeEvent(QEvent *event)
{
    FillPanel::changeEvent(event);
    // The panel's own colour is set before the button is made.
    if (isPaletteChange(event) && m_searchButton)
        showSearchIcon();
}

// The colour is drawn into the pixmap, so the icon does not follow a change of scheme by itself;
// changeEvent() calls this again to make a new one.
void DeviceSidePanel::showSearchIcon()
{
    // Blue strokes, lightened on a dark button.
    const QColor accent = ColorScheme::current().color(ColorScheme::Role::IconAccent);
    m_searchButton->setIcon(QIcon(accentAssetPixmap(QStringLiteral("search16"), QSize(16, 16), accent)));
}

// --- the search ---------------------------------------------------------------

void DeviceSidePanel::startSearch()
{
    // The login for reading the found devices has to be in place before the search starts.
    m_search.setReadLogin(LogRecord::withCredentials(m_session.defaultUserName(), m_session.defaultPassword()));
    // Cleared before the start, not after it: showSearchSendFailure() may set the flag for this
    // very search, and nothingFound reads it at the end.
    m_searchHadNoNetwork = false;
    if (!m_search.startSearch()) {
        // Returning here also keeps the "searching" text from overwriting the failure just shown
        // in the status line.
        showSearchSendFailure(m_udpLink.errorString());
        return;
    }
    emit statusMessage(langText("lang_Hint_Searching"));
}

void DeviceSidePanel::showSearchSendFailure(const QString &error)
{
    // The link's recorded failure decides, not the error text, which is used only for the message
    // box. The flag set here makes the nothingFound handler stay silent, so the no-network text is
    // not replaced by "no device found".
    if (m_udpLink.sendFailure() == UdpEndpoint::SendFailure::NoNetwork) {
        m_searchHadNoNetwork = true;
        emit statusMessage(langText("lang_Hint_NoNetwork"));
        return;
    }
    m_services.getDialogs().message(window(), error);
}

void DeviceSidePanel::watchAddressMarks()
{
    // Read at once so that tiles loaded from the settings file are marked before any search. Call
    // this a single time, while the list box exists: each further call would connect the handlers
    // again and repeat the messages.
    m_list->model().setLocalInterfaces(m_services.localInterfaces());
    // Cards and their addresses may have changed since the last search.
    connect(&m_search, &Discovery::searchStarting, this, [this] {
        if (m_list)
            m_list->model().setLocalInterfaces(m_services.localInterfaces());
    });
    // Said after each record and when the search ends: the read loop's
    // sending texts take the line between records.
    const auto sayConflicts = [this] {
        if (const int conflicts = m_list ? m_list->model().conflictCount() : 0; conflicts > 0)
            emit statusMessage(langText("lang_Hint_AddrConflicts").arg(conflicts));
    };
    connect(&m_updater, &DeviceListUpdater::recordApplied, this, sayConflicts);
    // Only the end of a search counts here; the signal with true, at its start, is ignored.
    connect(&m_search, &Discovery::searchingChanged, this, [sayConflicts](bool searching) {
        if (!searching)
            sayConflicts();
    });
}

// --- remote devices and the tiles' actions ------------------------------------------

void DeviceSidePanel::addRemoteDevice()
{
    QString address = QStringLiteral("192.168.0.66");
    if (!m_services.getDialogs().inputQuery(window(), langText("lang_Hint_AddRemote"),
                                            langText("lang_Hint_InputRemoteIP"), &address))
        return;
    // Blanks typed or pasted with the address are dropped before it goes into both the address and
    // the displayed name.
    address = removeBlanks(address);
    DeviceRecord r = m_devices.newRecord();
    r.remote = true;
    r.address = address;
    r.name = langText("lang_Hint_Remote") + address;
    m_devices.add(std::move(r));
}

void DeviceSidePanel::actOnDevice(int row, DeviceTile::Action action)
{
    switch (action) {
    case DeviceTile::Action::Connect:
    // The panel does not tell the two apart: a refresh reaches the window as the same request to
    // connect.
    case DeviceTile::Action::Refresh:
        emit connectRequested(row);
        break;
    case DeviceTile::Action::OpenWebsite:
        openWebsite(row);
        break;
    case DeviceTile::Action::Restart:
        restartDevice(row);
        break;
    case DeviceTile::Action::Delete:
        removeDevice(row);
        break;
    // Folding asks nothing of the panel. Listing it instead of using a default lets the compiler
    // warn about an action added later without a case.
    case DeviceTile::Action::Fold:
        break;
    }
}

void DeviceSidePanel::openWebsite(int row)
{
    if (!m_list || !m_devices.isValidIndex(row))
        return;
    // In the remote branch this reference is not used again once the dialog has been open, because
    // the list may have changed under it; the address is fetched anew by row.
    const DeviceRecord &device = m_devices.at(row);
    QString host;
    int port = 80;
    if (device.remote) {
        QString typed = QStringLiteral("80");
        if (!m_services.getDialogs().inputQuery(window(), QStringLiteral("远程设备Http端口"),
                                                QStringLiteral("请输入Http端口"), &typed))
            return;
        bool ok = false;
        // "8080" passes; an empty text or "80a" fails the conversion, and "0" or "70000" fails the
        // range test. All of these end with the same status text and open nothing.
        port = typed.trimmed().toInt(&ok, 10);
        if (!ok || port < 1 || port > 65535) {
            emit statusMessage(langText("lang_Hint_HttpPortErr"));
            return;
        }
        // The dialog ran the event loop: the record may have moved.
        host = m_devices.isValidIndex(row) ? m_devices.at(row).addressText() : QString();
    } else {
        // Without parameters read from the device the port stays at 80.
        if (device.parameters)
            port = device.parameters->httpPort();
        host = removeBlanks(device.addressText());
    }
    // Built from its parts: nothing typed or received becomes a command.
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // Strict mode refuses a host with characters that do not belong in one, such as a slash,
    // instead of repairing it. The host is then empty and the test below stops the call, as it
    // does when the row vanished during the dialog.
    url.setHost(host, QUrl::StrictMode);
    url.setPort(port);
    url.setPath(QStringLiteral("/"));
    if (!url.isValid() || url.host().isEmpty()) {
        emit statusMessage(langText("lang_Hint_AddressErr"));
        return;
    }
    // Comes before the page is opened, so that the connection looks up the device's hardware
    // address afresh and does not rely on an old ARP entry.
    ArpCache::flush(m_services.getShell());
    m_services.getShell().openUrl(url.toString());
}

void DeviceSidePanel::restartDevice(int row)
{
    if (!m_list || !m_devices.isValidIndex(row))
        return;
    // A restart that cannot be sent has no further effect.
    const DeviceRecord &device = m_devices.at(row);
    // The frame is addressed by the record's MAC and carries the record's login. Unlike
    // removeDevice(), this asks no question first.
    m_config.restart(device.macOrZero(), device.login);
}

void DeviceSidePanel::removeDevice(int row)
{
    if (!m_list || !m_devices.isValidIndex(row))
        return;
    if (m_services.getDialogs().yesNo(window(), langText("lang_Hint_MsgDevDelInfo")))
        m_devices.remove(row);
}

// --- settings for several devices -------------------------------------------------

void DeviceSidePanel::updateBatchAction()
{
    // A missing list box counts as an empty selection, so the entry turns grey after closeList().
    m_batchAction->setEnabled(m_list && !m_list->selectedIds().isEmpty());
}

// Takes device ids, not rows: the dialog stays open while the program runs on, and rows can shift
// in that time.
void DeviceSidePanel::openBatchSettings(const QList<quint64> &ids)
{
    if (!m_list || ids.isEmpty())
        return;
    QWidget *owner = window();
    // One visible dialog per window: a second request only brings it to the front, and the ids
    // passed with that request are dropped. The visibility test matters because a closed dialog is
    // deleted a little later and can still be found here.
    for (auto *open : owner->findChildren<BatchSettingsDialog *>(QStringLiteral("frm_BatchSettings"))) {
        if (open->isVisible()) {
            open->raise();
            open->activateWindow();
            return;
        }
    }
    auto *dialog = new BatchSettingsDialog(m_engine, ids, owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // The text is read when the batch finishes, not when the connection is made. The connection
    // goes away with the dialog.
    connect(dialog, &BatchSettingsDialog::batchFinished, this,
            [this, dialog] { emit statusMessage(dialog->infoText()); });
    // show() returns at once, which is why the dialog is created on the heap and deletes itself on
    // closing.
    dialog->show();
}

// --- the saved list -------------------------------------------------------------

void DeviceSidePanel::loadDeviceList()
{
    if (!m_list)
        return;
    const DeviceListData data = m_session.readDeviceList();
    // Whatever could be read is put into the list first; only then does a message box report
    // problems. An empty text means there is nothing to report.
    m_list->model().addEntries(data.entries);
    const QString text =
        devListLoadText(data, m_session.settingsFile() ? m_session.settingsFile()->fileName() : QString());
    if (!text.isEmpty())
        m_services.getDialogs().message(window(), text);
}

bool DeviceSidePanel::saveDeviceList()
{
    // Once the list box is gone there is nothing left to write over the file.
    if (!m_list)
        return true;
    // The engine's list is written, not the tiles shown, so a filter in the box does not shorten
    // the saved file.
    if (m_session.writeDeviceList(m_devices.toEntries()))
        return true;
    emit statusMessage(langText(QStringLiteral("lang_Hint_IniWriteErr")));
    return false;
}

// Kept apart from saveDeviceList() so that the caller decides whether a failure deserves a box
// besides the status line. Without an open settings file the plain file name stands in for the
// path.
void DeviceSidePanel::showSaveFailure()
{
    const QString file =
        m_session.settingsFile() ? m_session.settingsFile()->fileName() : QString::fromLatin1(SettingsFileName);
    m_services.getDialogs().message(window(),
                                    langText("lang_Hint_IniSaveFailed").arg(QDir::toNativeSeparators(file)));
}

void DeviceSidePanel::closeList()
{
    delete m_list;
    // Nulled before updateBatchAction(), which tests the pointer and would otherwise ask a deleted
    // list for its selection.
    m_list = nullptr;
    updateBatchAction();
}
