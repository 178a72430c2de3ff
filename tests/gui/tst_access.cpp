// Who can use the windows without a mouse or without sight: object names,
// accessible names and descriptions, the keyboard's focus order, and what an
// I/O action without a connected device says.

#include "AboutDialogControls.h"
#include "BatchSettingsDialogControls.h"
#include "DeviceSideControls.h"
#include "FakeController.h"
#include "FakeServices.h"
#include "LayoutChecks.h"
#include "LoginDialogControls.h"
#include "FakeSocketFactory.h"
#include "SettingsBandControls.h"
#include "TestFrames.h"
#include "TrafficWindowControls.h"
#include "UpgradeDialogControls.h"
#include "WelcomeWindowControls.h"

#include "devices/DeviceListView.h"
#include "iopanel/IoControlArea.h"
#include "mainwindow/MainWindow.h"
#include "protocol/udpframes.h"
#include "protocol/DeviceParamRecord.h"
#include "TestSettings.h"
#include "session/ProgramTexts.h"
#include "webup/UpgradeDialog.h"
#include "widgets/Accessibility.h"
#include "widgets/Controls.h"
#include "widgets/VerticalScrollBox.h"
#include "windows/AboutDialog.h"
#include "windows/BatchSettingsDialog.h"
#include "windows/LoginDialog.h"
#include "windows/TrafficWindow.h"
#include "windows/WelcomeWindow.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QtTest>

namespace {

// The all-outputs buttons as the data rows number them.
IoSession::AllOutputs allOutputs(int button)
{
    // The data rows pass 1, 2 or 3 here. There is no separate case for 3: any number other than 1
    // and 2 ends up as Invert, so a mistyped row number tests the invert button instead of
    // failing.
    switch (button) {
    case 1: return IoSession::AllOutputs::On;
    case 2: return IoSession::AllOutputs::Off;
    default: return IoSession::AllOutputs::Invert;
    }
}

// What a screen reader reads as the widget's name.
QString spokenName(QWidget *widget)
{
    // Asks the widget's accessible interface, as assistive software would, so names that a widget
    // class composes itself are covered as well as those set with setAccessibleName(). Qt owns the
    // interface, so it isn't deleted here. A widget without one yields an empty string, which
    // unnamedControls() reports as a missing name.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// A widget the user works with: reached by Tab, or a progress bar, tile or
// input indicator (shown, not operated).
bool isControl(QWidget *w)
{
    // Focus policies are bit sets, hence the & and not a comparison: Qt::StrongFocus contains the
    // TabFocus bit and counts, Qt::ClickFocus does not. The three casts add widgets that must have
    // a name even if their policy keeps Tab away.
    return (w->focusPolicy() & Qt::TabFocus) || qobject_cast<QProgressBar *>(w) || qobject_cast<DeviceTile *>(w)
           || qobject_cast<InputIndicator *>(w);
}

// The controls without a spoken name, as "class objectName" for the message.
QStringList unnamedControls(QWidget *window)
{
    // The window has to be on screen before this is called. isVisible() is false for children of a
    // hidden window, so the result would be empty whatever the names are. Disabled controls are
    // not skipped: a greyed field needs a name too.
    QStringList unnamed;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // An editable combo box's edit speaks through its box.
        if (!w->isVisible() || !isControl(w) || w->focusProxy())
            continue;
        // A name made of blanks alone counts as missing, since nothing would be read aloud for it.
        if (spokenName(w).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 %2").arg(QLatin1String(w->metaObject()->className()), w->objectName());
    }
    return unnamed;
}

// A widget's name in the focus order: children of tiles and PWM strips carry
// their owner's name in front.
QString focusId(const QWidget *w)
{
    // Tiles reuse the same child names, as PWM strips do, so a bare "FLbl_DevDel" could belong to
    // any tile. With the owner in front it becomes "IOTDev_0.FLbl_DevDel" or
    // "PWMUnit_1.Fcbb_Frequency". Only the direct parent is looked at; a child nested deeper keeps
    // its plain name.
    const QWidget *owner = w->parentWidget();
    if (owner && (qobject_cast<const DeviceTile *>(owner) || qobject_cast<const PwmChannelControl *>(owner)))
        return owner->objectName() + QLatin1Char('.') + w->objectName();
    return w->objectName();
}

// The widgets Tab can reach, in the window's focus chain from its start.
QStringList focusChain(QWidget *window)
{
    QStringList chain;
    // Qt links a window and its descendants in a ring, so the walk ends when it comes back to the
    // window itself. The window is not part of the result.
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        // The ring also holds widgets Tab would pass over, so hidden and disabled ones are
        // dropped. A widget with a focus proxy is left out because the proxy stands in the ring
        // under its own name. The window() test drops widgets that belong to a separate top-level
        // window, such as a menu.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy()
            && w->window() == window)
            chain << focusId(w);
    }
    return chain;
}

// Where focus goes with the Tab key, pressed from First until it returns.
QStringList tabWalk(QWidget *window, QWidget *first)
{
    // Presses real keys where focusChain() only reads the ring, so it also sees focus moves that
    // widgets make in their own key handling. The first name is read back from the window instead
    // of taken from the parameter, so a widget that refuses the focus shows up as a wrong first
    // entry.
    first->setFocus(Qt::TabFocusReason);
    QStringList walk{focusId(window->focusWidget())};
    // The limit ends the walk if focus gets stuck or circles without meeting the first widget
    // again. The list then has 201 names and the caller's comparison fails, instead of the test
    // hanging. The longest order expected in these tests has 50 names.
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        QWidget *now = window->focusWidget();
        if (now == first)
            break;
        // When the focus rests on a widget that has a proxy, the proxy's name is written down,
        // which matches focusChain(), where only the proxy is listed.
        walk << focusId(now->focusProxy() ? now->focusProxy() : now);
    }
    return walk;
}

DeviceRecord device(DeviceList &list, const QString &name, const QString &address, quint8 last, bool remote = false)
{
    // The record is only prepared here; the caller still has to add it, to the same list that
    // supplied it. The last argument becomes the final byte of the MAC, so 2 gives D8 B0 4C 00 00
    // 02, the text the tile test looks for. A remote record keeps whatever MAC newRecord() gave
    // it.
    DeviceRecord r = list.newRecord();
    r.name = name;
    r.address = address;
    r.remote = remote;
    if (!remote)
        r.mac = Bytes6{0xD8, 0xB0, 0x4C, 0, 0, last};
    return r;
}

// The window's focus chain holds the tiles; each tile leads Tab through its links.
QStringList withoutLinks(QStringList names)
{
    // The list is taken by value, so the caller's expected order stays whole and can be used again
    // for tabWalk(). The leading dot and "FLbl_" match the links of tiles only;
    // "PWMUnit_1.Ftrckbr_Percentage" stays in.
    names.removeIf([](const QString &name) { return name.contains(QLatin1String(".FLbl_")); });
    return names;
}

// The tile itself comes first, then its links in the order Tab visits them. The index in the name
// is the device's position in the list, so this fits the first device that fillWindow() adds.
const QStringList TileOne{QStringLiteral("IOTDev_0"), QStringLiteral("IOTDev_0.FLbl_DevDel"),
                          QStringLiteral("IOTDev_0.FLbl_DevOpenURL"), QStringLiteral("IOTDev_0.FLbl_DevReState"),
                          QStringLiteral("IOTDev_0.FLbl_DevReStart")};
// A remote device cannot be restarted by a frame: no restart link to reach.
const QStringList TileRemote{QStringLiteral("IOTDev_1"), QStringLiteral("IOTDev_1.FLbl_DevDel"),
                             QStringLiteral("IOTDev_1.FLbl_DevOpenURL"), QStringLiteral("IOTDev_1.FLbl_DevReState")};
// These follow the last tile, whether or not the basic settings are expanded, and btn_ShowBasic is
// the last stop before the fields it reveals.
const QStringList DeviceButtons{QStringLiteral("btn_Search"), QStringLiteral("btn_AddDev"),
                                QStringLiteral("btn_ShowBasic")};
// The left column of fields, then the right one, then the buttons below.
const QStringList BasicFieldNames{QStringLiteral("lbledt_UPNP"),     QStringLiteral("lbledt_Http"),
                              QStringLiteral("lbledt_DevID"),    QStringLiteral("lbledt_DevType"),
                              QStringLiteral("lbledt_User"),     QStringLiteral("lbledt_PSD"),
                              QStringLiteral("lbledt_DevName"),  QStringLiteral("lbledt_MAC"),
                              QStringLiteral("cbb_IPType"),      QStringLiteral("lbledt_StaticIP"),
                              QStringLiteral("lbledt_Gateway"),  QStringLiteral("lbledt_Mask"),
                              QStringLiteral("btn_SetBasic"),    QStringLiteral("btn_UDP_Save"),
                              QStringLiteral("btn_WebUp")};
// The part of BasicFieldNames that drops out of the expected order when the address type is
// switched to DHCP. The names must be spelled as they are there, because removeOne() ignores a
// name it can't find.
const QStringList AddressFields{QStringLiteral("lbledt_StaticIP"), QStringLiteral("lbledt_Gateway"),
                                QStringLiteral("lbledt_Mask")};

// The watch box between the outputs and the PWM strips is only usable,
// and so reached, while a device is connected.
QStringList ioPanels(int outputs, int pwms, bool connected = false)
{
    // Builds the expected order for given counts: seven fixed controls, one per output, the watch
    // box if connected, then three per PWM strip. ioPanels(4, 2) gives 7 + 4 + 6 = 17 names, and
    // ioPanels(6, 1, true) gives 7 + 6 + 1 + 3 = 17. Input indicators are missing because Tab does
    // not stop at them.
    QStringList order{QStringLiteral("LblEdt_Out"), QStringLiteral("LblEdt_In"), QStringLiteral("LblEdt_PWM"),
                      QStringLiteral("Btn_Config"), QStringLiteral("FBtn_Ctrl_ON"), QStringLiteral("FBtn_Ctrl_OFF"),
                      QStringLiteral("FBtn_Ctrl_NOT")};
    for (int i = 1; i <= outputs; ++i)
        order << QStringLiteral("OutUnit_%1").arg(i);
    if (connected)
        order << QStringLiteral("chk_WatchInputs");
    // Strip names count from 1, while the panel's fGet() counts from 0, so "PWMUnit_2" is fGet(1).
    // The same shift holds for "OutUnit_" and "InUnit_".
    for (int i = 1; i <= pwms; ++i) {
        const QString strip = QStringLiteral("PWMUnit_%1.").arg(i);
        order << strip + QStringLiteral("Ftrckbr_Percentage") << strip + QStringLiteral("Fcbb_Frequency")
              << strip + QStringLiteral("Fbtn_Frequency");
    }
    return order;
}

} // namespace

// Every test starts with new fakes and settings but without a main window. A test that needs one
// calls openWindow() first, then fillWindow() for devices, then connectFirstTile() for a link,
// since each step builds on the one before. The windows are driven through events or their public
// calls, and the results are read from the widgets and from what the fakes recorded.
class TestAccess : public QObject
{
    Q_OBJECT

private:
    // One directory for the whole run. init() opens the test settings in it again for each test,
    // and QTemporaryDir removes it when the test object goes.
    QTemporaryDir FDir;
    // Declared before FMain on purpose: members are destroyed in reverse order, so the window,
    // which is built with a reference to these services, goes first. cleanup() keeps the same
    // order.
    std::unique_ptr<FakeServices> FServices;
    // Null until openWindow() has run. Helpers such as list(), status() and band() dereference it
    // without a check, so they may not be called before that.
    std::unique_ptr<MainWindow> FMain;

    // The socket the main window's I/O session talks through. Sent collects the frames written to
    // it, and Arrive() plays bytes coming from the device.
    FakeClientSocket &tcp() { return *FServices->Tcp; }
    DeviceListView &list() { return *FMain->deviceSide()->list(); }
    QLineEdit *filterEdit() const { return deviceFilterEdit(FMain.get()); }
    QString status() const { return FMain->stateText(0); }
    // The status bar puts a blank in front of its texts: stateInfo(0, "before") reads back as "
    // before". Expected texts therefore need the same blank.
    QString notConnected() const { return QLatin1Char(' ') + langText("lang_Hint_NotConnected"); }
    SettingsBand *band() const { return settingsBandOf(*FMain); }

    // Opens the main window in the given language with an empty device list. The language is
    // chosen before the window is built, so that its captions are made in that language from the
    // start. Clearing the list makes device indexes begin at 0 for whatever the test adds. Waiting
    // for exposure matters because the name and focus checks ignore widgets that aren't visible.
    void openWindow(bool chinese)
    {
        testSession().setChinese(chinese);
        FMain = std::make_unique<MainWindow>(testSession(), *FServices);
        FMain->engine().devices().clear();
        FMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
    }

    // Two LAN tiles around a remote one, the basic settings expanded.
    void fillWindow()
    {
        // The tests rely on these positions: 0 is Hall at Dev1, 1 is the remote device, 2 is Barn
        // at Dev2. With the remote one in the middle, a walk through the tiles meets both kinds of
        // neighbour.
        DeviceList &list = FMain->engine().devices();
        list.add(device(list, QStringLiteral("Hall"), Dev1, 1));
        list.add(device(list, QStringLiteral("Far away"), QStringLiteral("10.66.0.77"), 0, true));
        list.add(device(list, QStringLiteral("Barn"), Dev2, 2));
        // This flips the state and does not set it, so fillWindow() must run once only, on a
        // window whose basic settings are still collapsed. A second call would hide the fields
        // again.
        band()->toggleExpanded();
        QCoreApplication::processEvents();
    }

    // A LAN tile read from Dev1 (logged in), current and connected.
    void connectFirstTile()
    {
        // Frames exchanged while connecting are thrown away afterwards, so that Sent holds just
        // what the test's own action causes. Without the clear, comparing Sent with a single
        // expected frame would fail.
        ConnectFakeController(*FMain, *FServices);
        tcp().Sent.clear();
    }

    // One I/O action as the panels raise it.
    void act(const QString &action, const QList<int> &args)
    {
        // Turns a data row into a call, so one table can serve tests with and without a link. The
        // row must bring enough numbers: three for "config", two for "duty" and "freq", one for
        // the others, none for "click all on". Channel numbers count from 0. An unknown action
        // fails the test and doesn't pass silently.
        if (action == "config")
            FMain->applyCounts(args[0], args[1], args[2]);
        else if (action == "out")
            FMain->switchOutput(args[0]);
        else if (action == "ctrl")
            FMain->setAllOutputs(allOutputs(args[0]));
        else if (action == "duty")
            FMain->setPwmDuty(args[0], args[1]);
        else if (action == "freq")
            FMain->setPwmFrequency(args[0], args[1]);
        else if (action == "click output")
            QTest::mouseClick(FMain->ioArea()->outputPanel()->fGet(args[0]), Qt::LeftButton);
        else if (action == "click all on")
            QTest::mouseClick(FMain->ioArea()->outputPanel()->ctrlOnButton(), Qt::LeftButton);
        else if (action == "key output")
            QTest::keyClick(FMain->ioArea()->outputPanel()->fGet(args[0]), Qt::Key_Space);
        else
            QFAIL(qPrintable(action));
    }

private slots:
    // Qt Test calls this once, before the first test. If it fails, the tests aren't run at all,
    // which is right when there is no directory for the settings.
    void initTestCase()
    {
        installFontSubstitutes();
        QVERIFY(FDir.isValid());
    }

    // Runs before each test function and again before each data row, so recorded links, questions,
    // messages and frames start out empty. That is why tests can compare the full recorded lists
    // and not just their last entry.
    void init()
    {
        OpenTestSettings(FDir.path());
        FServices = std::make_unique<FakeServices>();
    }

    // Also runs after a failed test. The window goes first because it was built on both the
    // services and the settings session; then the services, then the settings. Dialogs that borrow
    // the window's upload object are locals of their test and are already gone by now.
    void cleanup()
    {
        FMain.reset();
        FServices.reset();
        CloseTestSettings();
    }

    // --- object names ---------------------------------------------------------------

    void mainWindowNames_data()
    {
        // Each name makes its own row, titled with that name, so one missing widget doesn't hide
        // the others. Names such as "IOTDev_0" exist only after fillWindow(), and "OutUnit_4" or
        // "PWMUnit_2" rely on the counts the window starts with.
        QTest::addColumn<QString>("name");
        for (const char *name :
             {"pnl_IOT", "stat_IOT", "pnl_Dev", "img_In_ON", "img_In_OFF", "btn_Search", "btn_AddDev",
              "pnl_CtrlBasic", "pnl_Title", "lbl_Edt_Info", "scrlbx_DevList", "pnl_Basic", "img_Basic", "lbl_Basic",
              "lbl_BasicInfo", "btn_ShowBasic", "pnl_Basic_Data", "img_BasicWhite", "lbledt_UPNP", "lbledt_Http",
              "lbledt_DevID", "lbledt_DevType", "lbledt_User", "lbledt_PSD", "lbledt_DevName", "lbledt_MAC",
              "lbl_IPType", "cbb_IPType", "lbledt_StaticIP", "lbledt_Gateway", "lbledt_Mask", "btn_SetBasic",
              "btn_UDP_Save", "btn_WebUp", "pnl_IOTCtrl", "mm1", "N3", "IOTDev", "IOTCtrl", "lbl_IOTCtrl_Name",
              "Lbl_IOTCtrl_Info", "FIOT_Config", "LblEdt_In", "LblEdt_Out", "LblEdt_PWM", "Btn_Config", "IOT_Out",
              "IOT_In", "IOT_PWM", "FBtn_Ctrl_ON", "FBtn_Ctrl_OFF", "FBtn_Ctrl_NOT", "FLbl_Ctrl", "OutUnit_1",
              "OutUnit_4", "InUnit_4", "PWMUnit_2", "Ftrckbr_Percentage", "Fcbb_Frequency", "Fbtn_Frequency",
              "Flbl_Frequency", "Flbl_Name", "Flbl_Percentage", "FImg_BackGreen", "FImg_BackWhite", "IOTDev_0",
              "FLbl_DevName", "FLbl_TCPState", "FLbl_DevDel", "FLbl_DevOpenURL", "FLbl_DevReState",
              "FLbl_DevReStart", "FLbl_DevDevIP", "FLbl_DevMAC", "FImg_Arrow", "chk_WatchInputs"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // findChild() searches through every level and returns one match. For a name that each tile or
    // strip repeats, such as "FLbl_DevName", this shows that the name exists, not that every owner
    // has it.
    void mainWindowNames()
    {
        QFETCH(QString, name);
        openWindow(false);
        fillWindow();
        QWidget *found = FMain->findChild<QWidget *>(name);
        QVERIFY2(found, qPrintable(name));
        // A drop-down menu is a window of its own, opened from the window's menu bar.
        if (!qobject_cast<QMenu *>(found))
            QCOMPARE(found->window(), static_cast<QWidget *>(FMain.get()));
        QCOMPARE(FMain->objectName(), QStringLiteral("frm_Main"));
    }

    // Menu entries and timers are objects, not widgets.
    void menuEntriesAndTimers()
    {
        // No devices are needed, as menu entries and timers exist from the start. Each timer is
        // looked up below the object that owns it, because "tmr_TCP_TimeOut" is used twice: once
        // in the I/O session and once in the upload. A search from a common parent could return
        // either.
        openWindow(false);
        for (const char *name : {"N7", "N4", "N5", "N6", "English1", "N2", "N1"})
            QVERIFY2(FMain->findChild<QAction *>(QLatin1String(name)), name);
        QCOMPARE(FMain->findChild<QAction *>(QStringLiteral("N4"))->text(), langText("lang_Menu_UpgradeWeb"));
        QVERIFY(FMain->engine().discovery().findChild<QTimer *>(QStringLiteral("tmr_UDP_Srch")));
        QVERIFY(FMain->engine().discovery().findChild<QTimer *>(QStringLiteral("tmr_UDP_SrchLoop")));
        QVERIFY(FMain->engine().udpLink().findChild<QTimer *>(QStringLiteral("tmr_UDP_TimeOut")));
        QVERIFY(FMain->engine().ioSession().findChild<QTimer *>(QStringLiteral("tmr_TCP_TimeOut")));
        QVERIFY(FMain->engine().upload().findChild<QTimer *>(QStringLiteral("tmr_TCP_TimeOut")));
        // QTimer intervals are in milliseconds, so this one is two seconds.
        QCOMPARE(FMain->engine().discovery().findChild<QTimer *>(QStringLiteral("tmr_UDP_Srch"))->interval(), 2000);
    }

    // Dialogs need not be shown for this: findChild() also finds hidden widgets, unlike the checks
    // for spoken names and focus order.
    void dialogNames()
    {
        LoginDialog login;
        QCOMPARE(login.objectName(), QStringLiteral("frm_Log"));
        for (const char *name : {"img1", "img2", "edt_UsrName", "edt_PSD", "btn_Yes", "btn_No"})
            QVERIFY2(login.findChild<QWidget *>(QLatin1String(name)), name);
        // The edit of that name is the one whose text becomes the password.
        passwordEdit(login)->setText(QStringLiteral("pw"));
        // Called directly, without running the dialog, to see which edit feeds the password. If
        // the names of the two edits were swapped, "pw" would turn up in the wrong field of the
        // answer.
        login.acceptCredentials();
        QCOMPARE(login.lastAnswer().password, QStringLiteral("pw"));

        // The upgrade dialog works on the main window's upload object, so a window has to be open
        // first and must outlive the dialog.
        openWindow(false);
        UpgradeDialog upgrade(testSession(), FMain->engine().upload(), FServices->DialogsFake);
        QCOMPARE(upgrade.objectName(), QStringLiteral("frm_WebUp"));
        for (const char *name : {"lbledt_IP", "lbledt_Path", "btn_path", "btn_Up", "lbl_Info", "pb_WebUp"})
            QVERIFY2(upgrade.findChild<QWidget *>(QLatin1String(name)), name);

        AboutDialog about(*FServices, QString());
        QCOMPARE(about.objectName(), QStringLiteral("frm_About"));
        for (const char *name : {"img_About", "lbl_SoftName", "lbl_About_version", "lbl_version",
                                 "lbl_Aboutl_Description", "Bevel1", "lbl_About_Contact", "lbl_About_Website",
                                 "lbl_About_Tel", "lbl_About_Email", "btn_About_Yes"})
            QVERIFY2(about.findChild<QWidget *>(QLatin1String(name)), name);

        TrafficWindow traffic;
        QCOMPARE(traffic.objectName(), QStringLiteral("frm_Test"));
        QVERIFY(traffic.findChild<QWidget *>(QStringLiteral("mmo1")));
        QVERIFY(traffic.findChild<QWidget *>(QStringLiteral("btn1")));
        for (const char *name : {"lbl_TrafficPeer", "cbb_TrafficPeer", "btn_TrafficSave"})
            QVERIFY2(traffic.findChild<QWidget *>(QLatin1String(name)), name);
    }

    // --- spoken names -----------------------------------------------------------------

    void languages_data()
    {
        // Supplies the rows with the "chinese" column for the tests that run once per language. Qt
        // Test doesn't run slots ending in _data as tests, so this can stand without a test of its
        // own; the other _data slots call it.
        AddLanguageRows();
    }

    void mainWindowControlsHaveNames_data() { languages_data(); }

    // Looks first for missing names, then at the wording, then for doubles. The order helps when
    // reading a failure: two buttons without a name would otherwise show up as two that sound the
    // same.
    void mainWindowControlsHaveNames()
    {
        QFETCH(bool, chinese);
        openWindow(chinese);
        fillWindow();
        band()->updateIpTypeFields();
        QCOMPARE(unnamedControls(FMain.get()), QStringList());
        // In the window's language, from its own texts.
        QCOMPARE(searchButton(FMain.get())->accessibleName(), langText("lang_Btn_SearchDev"));
        // Some texts are written out here and others are fetched with langText(). The literal ones
        // also catch a wrong entry in the language texts, while the fetched ones only check that
        // the right entry is used.
        QCOMPARE(bandControl(*FMain, "lbledt_UPNP")->accessibleName(),
                 chinese ? QStringLiteral("UPNP端口") : QStringLiteral("UPNP Port"));
        QCOMPARE(bandControl<QPushButton>(*FMain, "btn_ShowBasic")->accessibleDescription(),
                 langText("lang_Lbl_BasicConfigInfo"));
        QCOMPARE(spokenName(bandControl<QPushButton>(*FMain, "btn_SetBasic")),
                 chinese ? QStringLiteral("基础设置: 写入设备") : QStringLiteral("Basic config: write to the device"));
        // No two buttons sound the same, also where two share a caption.
        QHash<QString, QString> heard;
        // The map goes from spoken name to object name, so a clash can be reported with both
        // buttons. Hidden buttons are passed over, since nobody can confuse what isn't read out.
        for (QAbstractButton *button : FMain->findChildren<QAbstractButton *>()) {
            if (!button->isVisible())
                continue;
            const QString said = spokenName(button);
            QVERIFY2(!heard.contains(said), qPrintable(heard.value(said) + QLatin1Char(' ') + button->objectName()));
            heard.insert(said, button->objectName());
        }
        // The icon-only state of an output says channel and state.
        OutputButton *third = FMain->ioArea()->outputPanel()->fGet(2);
        // fGet() counts from 0 and the spoken name from 1, so index 2 is heard as output 3. The
        // state is then changed on the same widget to show that the name follows it and isn't
        // fixed when the button is made.
        QCOMPARE(spokenName(third), chinese ? QStringLiteral("输出3: 关闭") : QStringLiteral("Output3: OFF"));
        third->setState(true);
        QCOMPARE(spokenName(third), chinese ? QStringLiteral("输出3: 开启") : QStringLiteral("Output3: ON"));
        QCOMPARE(spokenName(FMain->ioArea()->inputPanel()->fGet(1)),
                 chinese ? QStringLiteral("输入2: 关闭") : QStringLiteral("Input2: OFF"));
        PwmChannelControl *second = FMain->ioArea()->pwmPanel()->fGet(1);
        QCOMPARE(spokenName(second->trackBar()),
                 chinese ? QStringLiteral("PWM2 占空比") : QStringLiteral("PWM2 Percentage"));
        QCOMPARE(spokenName(second->frequencyButton()),
                 chinese ? QStringLiteral("PWM2 频率设置") : QStringLiteral("PWM2 Config"));
    }

    void rebuiltPanelsKeepNames()
    {
        // The window starts with four outputs, four inputs and two PWM strips. Seven outputs force
        // new buttons to be made, while three inputs and one strip make those panels smaller.
        // Events are processed before the check so that the new widgets are visible;
        // unnamedControls() would skip them otherwise.
        openWindow(false);
        FMain->ioArea()->setOutCount(7);
        FMain->ioArea()->setInCount(3);
        FMain->ioArea()->setPwmCount(1);
        QCoreApplication::processEvents();
        QCOMPARE(unnamedControls(FMain.get()), QStringList());
        QCOMPARE(spokenName(FMain->ioArea()->outputPanel()->fGet(6)), QStringLiteral("Output7: OFF"));
        QCOMPARE(FMain->ioArea()->outputPanel()->fGet(6)->objectName(), QStringLiteral("OutUnit_7"));
    }

    void dialogControlsHaveNames_data() { languages_data(); }

    // The language is set before each dialog is built, and each dialog is shown before its
    // controls are checked, because hidden controls don't count in unnamedControls().
    void dialogControlsHaveNames()
    {
        QFETCH(bool, chinese);
        testSession().setChinese(chinese);
        LoginDialog login;
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        QCOMPARE(unnamedControls(&login), QStringList());
        QCOMPARE(passwordEdit(login)->accessibleName(), chinese ? QStringLiteral("密码") : QStringLiteral("Password"));

        openWindow(chinese);
        UpgradeDialog upgrade(testSession(), FMain->engine().upload(), FServices->DialogsFake);
        upgrade.show();
        QVERIFY(QTest::qWaitForWindowExposed(&upgrade));
        QCOMPARE(unnamedControls(&upgrade), QStringList());
        // The "..." button says what it chooses.
        QCOMPARE(spokenName(folderButton(upgrade)), spokenCaption(langText("lang_UpWeb_SelectPath")));

        AboutDialog about(*FServices, QString());
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(unnamedControls(&about), QStringList());

        // The settings for several devices: the fields say what they are and
        // that empty leaves the device's own value.
        FakeSocketFactory sockets;
        // The batch dialog gets an engine of its own and no devices, so the main window plays no
        // part. Socket factory, engine and dialog are declared in this order so that each is
        // destroyed before the one it was built with.
        DeviceEngine engine(sockets);
        BatchSettingsDialog batch(engine, {});
        batch.show();
        QVERIFY(QTest::qWaitForWindowExposed(&batch));
        QCOMPARE(unnamedControls(&batch), QStringList());
        QCOMPARE(gatewayEdit(batch)->accessibleName(), chinese ? QStringLiteral("网关") : QStringLiteral("Gateway"));
        QCOMPARE(gatewayEdit(batch)->accessibleDescription(), langText("lang_Hint_BatchUnchanged"));
        QCOMPARE(spokenName(startButton(batch)), chinese ? QStringLiteral("开始") : QStringLiteral("Start"));
        // A label takes no focus by default. This one is a web link, so it must carry the TabFocus
        // bit to be reached without a mouse.
        QVERIFY(websiteLabel(about)->focusPolicy() & Qt::TabFocus);

        TrafficWindow traffic;
        traffic.show();
        QVERIFY(QTest::qWaitForWindowExposed(&traffic));
        QCOMPARE(unnamedControls(&traffic), QStringList());
        QCOMPARE(peerBox(traffic)->accessibleName(), spokenCaption(langText("lang_Lbl_TrafficPeer")));
        QCOMPARE(trafficLog(traffic)->accessibleName(), langText("lang_Acc_TrafficLog"));
        QCOMPARE(peerBox(traffic)->itemText(0), langText("lang_Hint_TrafficAllPeers"));
    }

    void tileSaysNameAddressAndLink_data()
    {
        // The link state travels as an int, which Qt Test can store without registering the enum,
        // and is cast back when the record is updated.
        QTest::addColumn<int>("link");
        QTest::addColumn<QString>("key");
        QTest::newRow("not connected") << int(DeviceRecord::Link::Disconnected) << "lang_Hint_TCPDisConnect";
        QTest::newRow("connecting") << int(DeviceRecord::Link::Connecting) << "lang_Hint_TCPConnecting";
        QTest::newRow("connected") << int(DeviceRecord::Link::Connected) << "lang_Hint_TCPConnect";
        QTest::newRow("login refused") << int(DeviceRecord::Link::LoginFailed) << "lang_Hint_UsrPSDErr";
    }

    void tileSaysNameAddressAndLink()
    {
        QFETCH(int, link);
        QFETCH(QString, key);
        openWindow(false);
        fillWindow();
        DeviceTile *tile = list().tileAt(2);
        const QString before = tile->accessibleDescription();
        QCOMPARE(spokenName(tile), QStringLiteral("Barn"));
        QVERIFY2(before.contains(Dev2), qPrintable(before));
        // The comma belongs to the expected text: it parts the MAC from what follows, so the
        // address, the MAC and the link state are heard as separate pieces.
        QVERIFY2(before.contains(QStringLiteral("D8 B0 4C 00 00 02,")), qPrintable(before));
        QVERIFY(before.endsWith(langText("lang_Hint_TCPDisConnect")));

        // The record is changed through update(), not through the tile, so this also shows that
        // the tile follows its device record by itself.
        FMain->engine().devices().update(2, [link](DeviceRecord &r) { r.link = DeviceRecord::Link(link); });
        const QString after = tile->accessibleDescription();
        QVERIFY2(after.endsWith(langText(key)), qPrintable(after));
        QVERIFY(after.contains(Dev2));
        // The tile starts out disconnected. The first row sets that same state, so the description
        // must stay as it was; in the other three rows it must differ. One comparison covers both
        // cases.
        QCOMPARE(after == before, link == int(DeviceRecord::Link::Disconnected));
        // The links name the device they act on.
        QCOMPARE(tile->actionWidget(DeviceTile::Action::Delete)->accessibleDescription(), QStringLiteral("Barn"));
    }

    void tileFollowsNameAndAddress()
    {
        openWindow(false);
        fillWindow();
        // Name and address change in a single update. Looking for the new address is not enough,
        // so the test also makes sure that the old one is gone from the description.
        FMain->engine().devices().update(0, [](DeviceRecord &r) {
            r.name = QStringLiteral("Cellar pump controller");
            r.address = QStringLiteral("10.66.0.99");
        });
        DeviceTile *tile = list().tileAt(0);
        // The full name, also where the tile shortens it.
        QCOMPARE(tile->accessibleName(), QStringLiteral("Cellar pump controller"));
        QVERIFY(tile->accessibleDescription().contains(QStringLiteral("10.66.0.99")));
        QVERIFY(!tile->accessibleDescription().contains(Dev1));
    }

    // --- keyboard -----------------------------------------------------------------------

    void focusFollowsReadingOrder()
    {
        // The expected list has 50 names: the filter box, 5 + 4 + 5 for the tiles, 3 device
        // buttons, 15 basic fields and 17 for the I/O panels. The window's focus chain lacks the
        // 11 tile links and so holds 39. Both views are compared, because a tile handles the steps
        // through its links itself.
        openWindow(false);
        fillWindow();
        const QStringList expected = QStringList{QStringLiteral("edt_DevFilter")} + TileOne + TileRemote
                                     + QStringList{QStringLiteral("IOTDev_2"), QStringLiteral("IOTDev_2.FLbl_DevDel"),
                                                   QStringLiteral("IOTDev_2.FLbl_DevOpenURL"),
                                                   QStringLiteral("IOTDev_2.FLbl_DevReState"),
                                                   QStringLiteral("IOTDev_2.FLbl_DevReStart")}
                                     + DeviceButtons + BasicFieldNames + ioPanels(4, 2);
        QCOMPARE(focusChain(FMain.get()), withoutLinks(expected));
        // The Tab key goes the same way, through the links, round to the start.
        QCOMPARE(tabWalk(FMain.get(), filterEdit()), expected);
        // Shift+Tab goes back from a tile's first link to the tile, and on.
        QWidget *link = list().tileAt(1)->actionWidget(DeviceTile::Action::Delete);
        link->setFocus(Qt::TabFocusReason);
        QTest::keyClick(link, Qt::Key_Backtab);
        QCOMPARE(FMain->focusWidget(), static_cast<QWidget *>(list().tileAt(1)));
        QTest::keyClick(FMain->focusWidget(), Qt::Key_Backtab);
        QCOMPARE(FMain->focusWidget(), static_cast<QWidget *>(list().tileAt(0)));
        // DHCP greys the three address edits: Tab passes them by.
        bandControl<QComboBox>(*FMain, "cbb_IPType")->setCurrentIndex(0);
        // Called by hand after the selection is set from code, so that the address edits are
        // brought in line with the new type before the orders are compared. Three names fall out:
        // 47 are left for the Tab walk and 36 for the chain.
        band()->updateIpTypeFields();
        QStringList dhcp = expected;
        for (const QString &name : AddressFields)
            dhcp.removeOne(name);
        QCOMPARE(focusChain(FMain.get()), withoutLinks(dhcp));
        QCOMPARE(tabWalk(FMain.get(), filterEdit()), dhcp);
    }

    void collapsedPartsTakeNoFocus()
    {
        openWindow(false);
        fillWindow();
        // Basic settings collapsed again; the second LAN tile collapsed.
        band()->toggleExpanded();
        // A folded tile keeps its own place in the order but loses its links, so only "IOTDev_2"
        // remains of its five entries.
        list().triggerAction(2, DeviceTile::Action::Fold);
        QVERIFY(list().tileAt(2)->isFolded());
        QCoreApplication::processEvents();
        const QStringList expected = QStringList{QStringLiteral("edt_DevFilter")} + TileOne + TileRemote
                                     + QStringList{QStringLiteral("IOTDev_2")} + DeviceButtons
                                     + ioPanels(4, 2);
        QCOMPARE(focusChain(FMain.get()), withoutLinks(expected));
        QCOMPARE(tabWalk(FMain.get(), filterEdit()), expected);
        QVERIFY(!bandControl(*FMain, "lbledt_UPNP")->isVisible());
        // Expanded once more, the fields are back in their place.
        band()->toggleExpanded();
        // Looks only at the entry right after btn_ShowBasic. The index may come from the collapsed
        // order, because expanding changes nothing in front of that button: it is 6 in both, and
        // the first field must follow at 7.
        QCOMPARE(focusChain(FMain.get()).mid(withoutLinks(expected).indexOf(QStringLiteral("btn_ShowBasic")) + 1, 1),
                 QStringList{QStringLiteral("lbledt_UPNP")});
    }

    // In a window smaller than its content (a small laptop screen), the
    // control that takes the focus is scrolled into the settings area's
    // view, also when the focus comes from outside the area.
    void focusScrollsIntoView_data()
    {
        // Each row names where the focus starts, the key pressed and where it must land.
        // btn_AddDev lies outside the scrolled area and the other two widgets inside it, so
        // entering the area and moving in both directions within it are covered.
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        QTest::newRow("tab to the toggle") << "btn_AddDev" << int(Qt::Key_Tab) << "btn_ShowBasic";
        QTest::newRow("tab to a field") << "btn_ShowBasic" << int(Qt::Key_Tab) << "lbledt_UPNP";
        QTest::newRow("back to the toggle") << "lbledt_UPNP" << int(Qt::Key_Backtab) << "btn_ShowBasic";
    }

    void focusScrollsIntoView()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        openWindow(false);
        fillWindow();
        // The window is put into its normal state first, as a maximized one would not take the
        // size asked for.
        FMain->setWindowState(Qt::WindowNoState);
        FMain->resize(1004, 650);
        QCoreApplication::processEvents();
        auto *scroll = FMain->findChild<VerticalScrollBox *>(QStringLiteral("scrlbx_DevList"));
        QVERIFY(scroll);
        QScrollBar *bar = scroll->verticalScrollBar();
        // Proves that the content really is taller than the view. If everything fitted, the target
        // would be visible without any scrolling and the test would show nothing.
        QVERIFY(bar->maximum() > 0);
        auto *start = FMain->findChild<QWidget *>(from);
        auto *target = FMain->findChild<QWidget *>(to);
        QVERIFY(start && target);
        start->setFocus(Qt::TabFocusReason);
        // The user has scrolled down to the last panels meanwhile.
        bar->setValue(bar->maximum());
        // The view was moved to its end after the focus was set, so the target can only be visible
        // again if the focus change scrolls it back.
        QTest::keyClick(start, Qt::Key(key));
        QCOMPARE(FMain->focusWidget(), target);
        // The target's rectangle is converted to the coordinates of the viewport, and all of it
        // must lie inside. A control cut off at an edge fails, and the message gives its position
        // and the height of the view.
        const QRect shown(target->mapTo(scroll->viewport(), QPoint(0, 0)), target->size());
        QVERIFY2(scroll->viewport()->rect().contains(shown),
                 qPrintable(QStringLiteral("%1 at %2,%3 in a view %4 high").arg(to).arg(shown.x()).arg(shown.y())
                                .arg(scroll->viewport()->height())));
    }

    void dialogFocusOrder()
    {
        // Each dialog is checked twice, by reading its focus chain and by pressing Tab from its
        // first control. The lists end with the last button, as tabWalk() stops when the focus is
        // back at the start.
        LoginDialog login;
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        const QStringList loginOrder{QStringLiteral("edt_UsrName"), QStringLiteral("edt_PSD"),
                                     QStringLiteral("btn_Yes"), QStringLiteral("btn_No")};
        QCOMPARE(focusChain(&login), loginOrder);
        QCOMPARE(tabWalk(&login, userNameEdit(login)), loginOrder);

        openWindow(false);
        UpgradeDialog upgrade(testSession(), FMain->engine().upload(), FServices->DialogsFake);
        upgrade.show();
        QVERIFY(QTest::qWaitForWindowExposed(&upgrade));
        const QStringList upgradeOrder{QStringLiteral("lbledt_IP"), QStringLiteral("lbledt_Path"),
                                       QStringLiteral("btn_path"), QStringLiteral("btn_Up")};
        QCOMPARE(focusChain(&upgrade), upgradeOrder);
        QCOMPARE(tabWalk(&upgrade, addressEdit(upgrade)), upgradeOrder);

        AboutDialog about(*FServices, QString());
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        const QStringList aboutOrder{QStringLiteral("lbl_About_Website"), QStringLiteral("btn_About_Yes")};
        QCOMPARE(focusChain(&about), aboutOrder);
        // Enter on the focused web link opens the maker's page.
        websiteLabel(about)->setFocus(Qt::TabFocusReason);
        // The fake shell records the address and opens no browser. Only this one link may be
        // recorded, since the list starts empty for each test.
        QTest::keyClick(websiteLabel(about), Qt::Key_Return);
        QCOMPARE(FServices->ShellFake.URLs, QStringList{langText("lang_About_Website")});

        // Tab leaves the traffic log's text box for the filter and buttons.
        TrafficWindow traffic;
        traffic.show();
        QVERIFY(QTest::qWaitForWindowExposed(&traffic));
        const QStringList trafficOrder{QStringLiteral("mmo1"), QStringLiteral("cbb_TrafficPeer"),
                                       QStringLiteral("btn_TrafficSave"), QStringLiteral("btn1")};
        QCOMPARE(focusChain(&traffic), trafficOrder);
        QCOMPARE(tabWalk(&traffic, trafficLog(traffic)), trafficOrder);
    }

    // Panels rebuilt for a device's counts and tiles added later keep the order.
    void orderSurvivesRebuilds()
    {
        openWindow(false);
        fillWindow();
        connectFirstTile();
        // After this frame the window shows the counts it carries: 06 becomes six outputs and the
        // last 01 a single PWM strip. Both differ from the four and two at the start, so the
        // panels are rebuilt while the window is open.
        tcp().Arrive(QByteArray::fromHex("fe060301"));
        QCOMPARE(FMain->ioArea()->outCount(), 6);
        QCOMPARE(FMain->ioArea()->pwmCount(), 1);
        DeviceList &list = FMain->engine().devices();
        list.add(device(list, QStringLiteral("Shed"), QStringLiteral("10.66.0.13"), 3));
        QCoreApplication::processEvents();
        const QStringList chain = focusChain(FMain.get());
        // A widget made later would normally join the end of the focus chain. The new tile must
        // instead stand directly before the search button, behind the older tiles.
        QCOMPARE(chain.at(chain.indexOf(QStringLiteral("btn_Search")) - 1), QStringLiteral("IOTDev_3"));
        QCOMPARE(tabWalk(FMain.get(), FMain->deviceSide()->list()->tileAt(3)).mid(0, 6),
                 (QStringList{QStringLiteral("IOTDev_3"), QStringLiteral("IOTDev_3.FLbl_DevDel"),
                              QStringLiteral("IOTDev_3.FLbl_DevOpenURL"), QStringLiteral("IOTDev_3.FLbl_DevReState"),
                              QStringLiteral("IOTDev_3.FLbl_DevReStart"), QStringLiteral("btn_Search")}));
        // Everything after the last basic settings button must be the I/O panels and nothing else.
        // The watch box is expected here because the device is connected.
        QCOMPARE(chain.mid(chain.indexOf(QStringLiteral("btn_WebUp")) + 1), ioPanels(6, 1, true));
    }

    // Tiles made as the list scrolls take their places in the reading order,
    // between the filter box and the search button.
    void tilesMadeOnScrollKeepTheOrder()
    {
        // fillWindow() isn't used, so these 30 devices are the only ones and their indexes run
        // from 0 to 29. Their addresses end in 20 to 49 and their last MAC bytes run from 10 to
        // 39, so no two devices share either.
        openWindow(false);
        DeviceList &devices = FMain->engine().devices();
        for (int i = 0; i < 30; ++i)
            devices.add(device(devices, QStringLiteral("Dev %1").arg(i), QStringLiteral("10.66.0.%1").arg(20 + i),
                               quint8(10 + i)));
        QScrollBar *bar = list().verticalScrollBar();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        const QStringList chain = focusChain(FMain.get());
        QCOMPARE(chain.first(), QStringLiteral("edt_DevFilter"));
        // Cuts out what lies between the filter box and the search button. With the button at
        // position 5, mid(1, 4) takes positions 1 to 4.
        const QStringList tiles = chain.mid(1, chain.indexOf(QStringLiteral("btn_Search")) - 1);
        // Tiles exist only for part of the list, so the exact number depends on the height of the
        // view. At least three are asked for, which gives the loop below neighbours to compare.
        QVERIFY(tiles.size() >= 3);
        QCOMPARE(tiles.last(), QStringLiteral("IOTDev_29"));
        // "IOTDev_" has seven characters, so mid(7) leaves the number. Each tile must be one
        // higher than the tile before it: after "IOTDev_27" only "IOTDev_28" will do. Tiles in the
        // order they were made, or a gap, would fail here.
        for (int i = 1; i < tiles.size(); ++i)
            QCOMPARE(tiles.at(i), QStringLiteral("IOTDev_%1").arg(tiles.at(i - 1).mid(7).toInt() + 1));
        QCOMPARE(tabWalk(FMain.get(), filterEdit()).mid(0, 3),
                 (QStringList{QStringLiteral("edt_DevFilter"), tiles.first(),
                              tiles.first() + QStringLiteral(".FLbl_DevDel")}));
    }

    // Enter on a tile connects as a click does; Enter on a link acts as it.
    void keysPressTilesAndLinks()
    {
        openWindow(false);
        fillWindow();
        // The remote tile is used, so the host that the socket was asked for can't be mistaken for
        // one of the LAN addresses. Focus must stay on the tile after connecting, or a keyboard
        // user would lose their place.
        DeviceTile *tile = list().tileAt(1);
        tile->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tile, Qt::Key_Return);
        QCOMPARE(FMain->currentDeviceIndex(), 1);
        QCOMPARE(tcp().host(), QStringLiteral("10.66.0.77"));
        QVERIFY(tile->isSelected());
        QCOMPARE(FMain->focusWidget(), static_cast<QWidget *>(tile));

        // The answer is set to no, so the question is recorded while the tile and its link stay
        // alive for the next key press.
        FServices->DialogsFake.YesNoAnswer = false;
        QWidget *del = tile->actionWidget(DeviceTile::Action::Delete);
        QTest::keyClick(del, Qt::Key_Space);
        QCOMPARE(FServices->DialogsFake.Questions, QStringList{langText("lang_Hint_MsgDevDelInfo")});
        // Any other key does nothing of the kind.
        QTest::keyClick(del, Qt::Key_A);
        QCOMPARE(FServices->DialogsFake.Questions.size(), 1);
    }

    void spokenCaptions_data()
    {
        // The captions contain what is meant for the eye or the keyboard: colons, padding and &
        // marks. The last two rows guard against taking away too much: "&&" stands for a real
        // ampersand, and brackets without a mnemonic belong to the text.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("colon") << QStringLiteral(" UPNP Port: ") << QStringLiteral("UPNP Port");
        QTest::newRow("full-width colon") << QStringLiteral("设备名称：") << QStringLiteral("设备名称");
        QTest::newRow("mnemonic in brackets") << QStringLiteral("开始(&S)") << QStringLiteral("开始");
        QTest::newRow("mnemonic in the word") << QStringLiteral("&Connect") << QStringLiteral("Connect");
        QTest::newRow("literal ampersand") << QStringLiteral("In && Out") << QStringLiteral("In & Out");
        QTest::newRow("brackets kept") << QStringLiteral("Output (1)") << QStringLiteral("Output (1)");
    }

    void spokenCaptions()
    {
        QFETCH(QString, caption);
        QFETCH(QString, spoken);
        // The mnemonic goes first, then the rest is trimmed for speech. "开始(&S)" shows why
        // brackets need care: the whole "(&S)" has to go, not just the & mark.
        QCOMPARE(spokenCaption(withoutMnemonic(caption)), spoken);
    }

    // The welcome page's start picture and headings are links for the keyboard too.
    void welcomeLinksByKeyboard()
    {
        // The welcome window needs only the session and the services, so no main window is opened
        // and FMain stays null throughout this test.
        WelcomeWindow welcome(testSession(), *FServices);
        welcome.show();
        QVERIFY(QTest::qWaitForWindowExposed(&welcome));
        QSignalSpy start(&welcome, &WelcomeWindow::startRequested);
        startPicture(welcome)->setFocus(Qt::TabFocusReason);
        // Focus lights the start picture, giving a keyboard user the cue of where they are.
        // Further down the pressed picture must be hidden again, once Tab has moved on.
        QVERIFY(startPressedPicture(welcome)->isVisible());
        QCOMPARE(startPicture(welcome)->accessibleName(),
                 testSession().chinese() ? QStringLiteral("开始") : QStringLiteral("Start"));
        QStringList walk{welcome.focusWidget()->objectName()};
        // Four key presses after the start give five names, ending at the check box. The window is
        // not walked all the way round.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(welcome.focusWidget(), Qt::Key_Tab);
            walk << welcome.focusWidget()->objectName();
        }
        QCOMPARE(walk, (QStringList{QStringLiteral("img_StartHere"), QStringLiteral("lbl_Litle1"),
                                    QStringLiteral("lbl_Litle2"), QStringLiteral("lbl_Litle3"),
                                    QStringLiteral("chk_ShowAgain")}));
        QVERIFY(!startPressedPicture(welcome)->isVisible());

        stepTitle(welcome, 2)->setFocus(Qt::TabFocusReason);
        QVERIFY(hotStrip(welcome, 2)->isVisible());
        QVERIFY(!hotStrip(welcome, 1)->isVisible());
        QCOMPARE(stepTitle(welcome, 2)->accessibleDescription(), stepText(welcome, 2)->text());
        // Enter on the second heading must open the second step's page and leave the start signal
        // alone. Space on the picture then raises the signal exactly once, so the two kinds of
        // link are kept apart.
        QTest::keyClick(stepTitle(welcome, 2), Qt::Key_Return);
        QCOMPARE(FServices->ShellFake.URLs, QStringList{langText("lang_Wel_Litle2Link")});
        QCOMPARE(start.count(), 0);
        QTest::keyClick(startPicture(welcome), Qt::Key_Space);
        QCOMPARE(start.count(), 1);
    }

    // A click on a step's heading, description or lit strip opens that
    // step's page; the plain strip only lights up; the start picture starts.
    void welcomeLinksByMouse_data()
    {
        // A row expects either a page or a start, or neither for the plain strip. The step number
        // also builds the key of the expected address: 3 becomes "lang_Wel_Litle3Link".
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("step"); // 0: nothing opens
        QTest::addColumn<int>("starts");
        QTest::newRow("heading 1") << "lbl_Litle1" << 1 << 0;
        QTest::newRow("description 3") << "lbl_Litle3Info" << 3 << 0;
        QTest::newRow("lit strip 2") << "img1_2" << 2 << 0;
        QTest::newRow("plain strip 1") << "img0_1" << 0 << 0;
        QTest::newRow("start picture") << "img_StartHere" << 0 << 1;
        QTest::newRow("lit start picture") << "img_StartHere_Click" << 0 << 1;
    }

    void welcomeLinksByMouse()
    {
        QFETCH(QString, name);
        QFETCH(int, step);
        QFETCH(int, starts);
        WelcomeWindow welcome(testSession(), *FServices);
        welcome.show();
        QVERIFY(QTest::qWaitForWindowExposed(&welcome));
        QSignalSpy start(&welcome, &WelcomeWindow::startRequested);
        auto *widget = welcome.findChild<QWidget *>(name);
        QVERIFY(widget);
        // The lit pictures may be hidden until something lights them. Showing the widget first
        // makes sure that the click reaches it and that the rows can share one test.
        widget->show();
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, 5));
        const QStringList opened = step ? QStringList{langText(QStringLiteral("lang_Wel_Litle%1Link").arg(step))}
                                        : QStringList();
        QCOMPARE(FServices->ShellFake.URLs, opened);
        QCOMPARE(start.count(), starts);
        // A right click does nothing.
        QTest::mouseClick(widget, Qt::RightButton, {}, QPoint(5, 5));
        // The records are compared with the same values as before the right click, so they must
        // not have grown.
        QCOMPARE(FServices->ShellFake.URLs, opened);
        QCOMPARE(start.count(), starts);
    }

    // Find, choose, connect, open the menu and delete with keys alone.
    void keyboardOnlyPath()
    {
        openWindow(false);
        fillWindow();
        // Replaces the login dialog with a function that answers at once. It has to be set before
        // Enter connects to the device, because a modal dialog would wait for input that never
        // comes.
        FMain->setLoginPrompt(
            [] { return std::optional<LoginAnswer>(LoginAnswer{QStringLiteral("admin"), QStringLiteral("tesvo")}); });
        // Shortcuts work in the active window only, so the window is activated before Ctrl+F is
        // sent.
        FMain->activateWindow();
        QTest::keyClick(FMain.get(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(FMain->focusWidget(), static_cast<QWidget *>(filterEdit()));
        QCOMPARE(filterEdit()->accessibleName(), QStringLiteral("Filter: name, MAC or address"));
        // The filter ignores case: "barn" finds "Barn" and leaves one tile shown.
        QTest::keyClicks(filterEdit(), QStringLiteral("barn"));
        QCOMPARE(list().shownCount(), 1);
        QTest::keyClick(filterEdit(), Qt::Key_Down);
        // tileAt() still takes the device's index in the full list, 2, although Barn is now the
        // only tile shown.
        DeviceTile *barn = list().tileAt(2);
        QCOMPARE(FMain->focusWidget(), static_cast<QWidget *>(barn));
        QTest::keyClick(barn, Qt::Key_Return);
        QCOMPARE(FMain->currentDeviceIndex(), 2);
        QCOMPARE(tcp().host(), Dev2);
        QCOMPARE(FMain->focusWidget(), static_cast<QWidget *>(barn));

        // Escape in the filter box shows every device again.
        filterEdit()->setFocus(Qt::ShortcutFocusReason);
        QTest::keyClick(filterEdit(), Qt::Key_Escape);
        QCOMPARE(list().shownCount(), 3);
        QTest::keyClick(filterEdit(), Qt::Key_Down);
        DeviceTile *hall = list().tileAt(0);
        QCOMPARE(FMain->focusWidget(), static_cast<QWidget *>(hall));

        // The menu key offers the tile's actions; its web page opens.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), hall->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(hall, &menuKey);
        auto *menu = FMain->findChild<QMenu *>(QStringLiteral("mnu_Device"));
        QVERIFY(menu);
        // The entry is picked by position, so the second action of the menu has to stay the one
        // for the web page. The address recorded by the fake shell shows whether it still is.
        menu->actions().at(1)->trigger();
        menu->close();
        QCOMPARE(FServices->ShellFake.URLs, QStringList{QStringLiteral("http://%1:80/").arg(Dev1)});

        // Delete asks; a no keeps the device, a yes removes it and the
        // keyboard goes on with the next tile.
        FServices->DialogsFake.YesNoAnswer = false;
        QTest::keyClick(hall, Qt::Key_Delete);
        QCOMPARE(FServices->DialogsFake.Questions, QStringList{langText("lang_Hint_MsgDevDelInfo")});
        QCOMPARE(FMain->engine().devices().count(), 3);
        QCOMPARE(FMain->focusWidget(), static_cast<QWidget *>(hall));
        // From the next key press on, the tile behind "hall" may be gone, so the checks ask the
        // list again for the tile at index 0. That index now belongs to the remote device, which
        // has moved up from 1.
        FServices->DialogsFake.YesNoAnswer = true;
        QTest::keyClick(hall, Qt::Key_Delete);
        QCOMPARE(FMain->engine().devices().count(), 2);
        QCOMPARE(FMain->engine().devices().at(0).nameText(), QStringLiteral("Far away"));
        QCOMPARE(FMain->focusWidget(), static_cast<QWidget *>(list().tileAt(0)));
        // Carries out pending deleteLater() calls now, while the window and the services are still
        // there, and doesn't leave them to a later moment.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // --- not connected ---------------------------------------------------------------

    void actionsWithoutLink_data()
    {
        // The third column is what the same action sends when a device is connected; the test
        // without a link doesn't read it. Channels count from 0 in the arguments and from 1 in the
        // frames: duty {1, 55} becomes 22 02 37, as 55 is hex 37, and frequency {0, 14000} becomes
        // 32 01 36 b0, as 14000 is hex 36b0.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("args");
        QTest::addColumn<QByteArray>("linkedFrames");
        QTest::newRow("output") << "out" << QList<int>{2} << QByteArray::fromHex("0203");
        QTest::newRow("all on") << "ctrl" << QList<int>{1} << QByteArray::fromHex("05");
        QTest::newRow("all off") << "ctrl" << QList<int>{2} << QByteArray::fromHex("04");
        QTest::newRow("invert") << "ctrl" << QList<int>{3} << QByteArray::fromHex("06");
        QTest::newRow("duty") << "duty" << QList<int>{1, 55} << QByteArray::fromHex("220237");
        QTest::newRow("frequency") << "freq" << QList<int>{0, 14000} << QByteArray::fromHex("320136b0");
        QTest::newRow("counts") << "config" << QList<int>{4, 4, 2} << QByteArray::fromHex("720404027a");
        QTest::newRow("output button") << "click output" << QList<int>{0} << QByteArray::fromHex("0201");
        QTest::newRow("all on button") << "click all on" << QList<int>{} << QByteArray::fromHex("05");
        QTest::newRow("output by key") << "key output" << QList<int>{3} << QByteArray::fromHex("0204");
    }

    void actionsWithoutLink()
    {
        QFETCH(QString, action);
        QFETCH(QList<int>, args);
        openWindow(false);
        // Puts a known text into the status bar, so the message checked afterwards must come from
        // the action itself.
        FMain->stateInfo(0, QStringLiteral("before"));
        act(action, args);
        QCOMPARE(status(), notConnected());
        QVERIFY(tcp().Sent.isEmpty());
        // No frame went out, so nothing may be waiting for a reply. A running timer would later
        // report a timeout for a request that was never made.
        QVERIFY(!FMain->engine().ioSession().replyTimerActive());
        QCOMPARE(FServices->DialogsFake.Messages, QStringList());
    }

    void actionsWithLink_data() { actionsWithoutLink_data(); }

    void actionsWithLink()
    {
        QFETCH(QString, action);
        QFETCH(QList<int>, args);
        QFETCH(QByteArray, linkedFrames);
        openWindow(false);
        fillWindow();
        connectFirstTile();
        act(action, args);
        // The frames are joined, so the comparison covers everything sent: an extra frame fails
        // the test as a wrong one does. The fake device gives no answer, which is why the status
        // still says that sending is under way.
        QCOMPARE(tcp().Sent.join(), linkedFrames);
        QCOMPARE(status(), QLatin1Char(' ') + langText("lang_Hint_Sending"));
    }

    // A value the device's rules refuse is refused first, link or not.
    void refusalComesFirst_data()
    {
        // Each row breaks one rule only: 20 + 5 makes 25 channels, one above 24; three PWM strips
        // are over two while 2 + 4 channels are within bounds; and 65536 is one more than the two
        // frequency bytes of the frame can hold.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("args");
        QTest::addColumn<QString>("key");
        QTest::newRow("counts over 24") << "config" << QList<int>{20, 5, 0} << "lang_Hint_IOTInOutOver24";
        QTest::newRow("pwm over 2") << "config" << QList<int>{2, 4, 3} << "lang_Hint_IOTPWMOver2";
        QTest::newRow("frequency over") << "freq" << QList<int>{0, 65536} << "lang_Hint_IOTPWMFrequencyOver";
    }

    void refusalComesFirst()
    {
        QFETCH(QString, action);
        QFETCH(QList<int>, args);
        QFETCH(QString, key);
        openWindow(false);
        FMain->stateInfo(0, QStringLiteral("before"));
        act(action, args);
        QCOMPARE(FServices->DialogsFake.Messages, QStringList{langText(key)});
        // The status text must be untouched. If the link were checked before the values, the "not
        // connected" text would stand here instead.
        QCOMPARE(status(), QStringLiteral(" before"));
        QVERIFY(tcp().Sent.isEmpty());
    }

    // The text is written out in full and not fetched with langText(), so this checks the wording
    // of the Chinese entry as well as its use.
    void notConnectedInChinese()
    {
        openWindow(true);
        FMain->setAllOutputs(IoSession::AllOutputs::Off);
        QCOMPARE(status(), QStringLiteral(" 未连接设备，请先点击设备！"));
    }

    // A link that was closed says so again.
    void closedLinkSaysNotConnected()
    {
        // Sent was emptied when connecting finished, so it must still be empty at the end: neither
        // closing the link nor the refused switch may write a frame.
        openWindow(false);
        fillWindow();
        connectFirstTile();
        FMain->engine().ioSession().close();
        FMain->switchOutput(0);
        QCOMPARE(status(), notConnected());
        QVERIFY(tcp().Sent.isEmpty());
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots as
// tests. The moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestAccess)
#include "tst_access.moc"
