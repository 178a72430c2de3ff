#pragma once
// The device side of the main window: the filter box over the list of
// device tiles, the search and add buttons below them, and what they and the
// tiles do that is not the window's business: the search, remote devices,
// a tile's web page, restart and delete, the address marks, the saved list
// and the device menu's entries for list files and for settings of several
// devices. Connecting to a device is the window's: the panel asks for it.

#include "devices/DeviceListView.h"
#include "widgets/FillPanel.h"

#include <QList>

class DeviceConfig;
class DeviceEngine;
class DeviceListFileActions;
class DeviceListUpdater;
class DeviceUdpLink;
class Discovery;
class ProgramSession;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class Services;

class DeviceSidePanel : public FillPanel
{
    Q_OBJECT
public:
    // The column's width and margins, the list's width, the filter box's
    // height and its gap to the list, the list's gap to the buttons.
    static constexpr int Width = 320;
    static constexpr int Margin = 12;
    static constexpr int BottomMargin = 13;
    static constexpr int ListWidth = 295;
    static constexpr int FilterHeight = 26;
    static constexpr int FilterGap = 4;
    static constexpr int ListToButtons = 13;

    DeviceSidePanel(ProgramSession &session, Services &services, DeviceEngine &engine, QWidget *parent = nullptr);
    ~DeviceSidePanel() override;

    // The list box; null once the window has closed.
    DeviceListView *list() const { return m_list; }
    // Tab's way through the column: the filter box, the tiles made so far,
    // the search and add buttons.
    QList<QWidget *> focusOrder() const;
    // Texts, spoken names and descriptions in the session's language.
    void retranslate();
    // The device menu's entries of the device side, put before before.
    void addMenuActions(QMenu *menu, QAction *before);
    // The tiles' marks follow the network cards, read again at each search;
    // the status line counts the conflicts. Connected after the window's
    // own handlers of the same signals: the count is the status line's last
    // word after a record.
    void watchAddressMarks();

    // The list from the settings file, shown in one go, and back.
    void loadDeviceList();
    bool saveDeviceList();
    // Tells the user that a change could not be written to the settings file.
    void showSaveFailure();
    // The window closed: the list box goes, and later saves write nothing
    // over the file.
    void closeList();

public slots:
    void startSearch();
    // Asks for an address and adds a remote device with it.
    void addRemoteDevice();
    void openWebsite(int row);
    void restartDevice(int row);
    // After asking.
    void removeDevice(int row);
    // The dialog that writes basic settings to these devices.
    void openBatchSettings(const QList<quint64> &ids);

signals:
    // A click, Enter or the menu asks to connect to the row's device.
    void connectRequested(int row);
    // A text for the status line.
    void statusMessage(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void actOnDevice(int row, DeviceTile::Action action);
    // A search frame that could not leave: with no network up a clear text
    // in the status line, any other failure as the socket's message.
    void showSearchSendFailure(const QString &error);
    // The entry is enabled with one or more devices selected.
    void updateBatchAction();
    void showSearchIcon();
    void nameControls();

    ProgramSession &m_session;
    Services &m_services;
    DeviceEngine &m_engine;
    DeviceList &m_devices;
    DeviceUdpLink &m_udpLink;
    Discovery &m_search;
    DeviceListUpdater &m_updater;
    DeviceConfig &m_config;

    QLineEdit *m_filterEdit = nullptr;
    DeviceListView *m_list = nullptr;
    QPushButton *m_searchButton = nullptr;
    QPushButton *m_addButton = nullptr;
    QAction *m_batchAction = nullptr;
    DeviceListFileActions *m_fileActions = nullptr;
    // This search could not be sent for want of a network; its status text
    // stays when the collecting window ends empty.
    bool m_searchHadNoNetwork = false;
};
