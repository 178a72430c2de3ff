// Start order, hand-over from the welcome window, the welcome menu setting,
// the window titles, what the application connects between windows, and
// where the about window's controls are.

#include "AboutDialogControls.h"
#include "DeviceSideControls.h"
#include "FakeServices.h"
#include "LayoutChecks.h"
#include "SettingsBandControls.h"
#include "TestSettings.h"
#include "TrafficWindowControls.h"
#include "UpgradeDialogControls.h"
#include "WelcomeWindowControls.h"

#include "session/ProgramTexts.h"
#include "mainwindow/MainWindow.h"
#include "application/ToolApplication.h"
#include "widgets/Controls.h"
#include "webup/UpgradeDialog.h"
#include "windows/AboutDialog.h"
#include "windows/LoginDialog.h"
#include "windows/TrafficWindow.h"
#include "windows/WelcomeWindow.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include "TestFiles.h"

namespace {

// The application is given only the directory, so this must name the same file it opens there.
// Tests write it before the application is made and read it back afterwards.
QString iniPath(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("program.ini"));
}

// Lets queued calls and paints run without waiting for time to pass.
void settle()
{
    // Handling one event can queue another, for example a show that leads to a layout and then a
    // paint, so several rounds run. The fixed count ends the loop even if events keep coming.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The device menu's entry that shows the welcome window at the start.
QAction *welcomeEntry(const ToolApplication &app)
{
    // Looked up by object name, so the action must keep the name N7, and createForms() must have
    // made the main window first.
    return app.mainWindow()->findChild<QAction *>(QStringLiteral("N7"));
}

} // namespace

// Drives the whole application over fake services and a temporary directory, and checks what
// shows, what is written to program.ini and what the fakes recorded. The about window's geometry
// and text tests build that dialog alone on the shared test settings instead. The tests declare
// the directory first, then the services, then the application or dialog, so the object under test
// is destroyed while the things it uses still exist.
class TestStart : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. The checks on geometry and clipped text depend on font
    // widths, so the substitutes must be in place before a window is made.
    void initTestCase() { installFontSubstitutes(); }

    void creationOrderAndHandOver_data()
    {
        // A stored "1" keeps the welcome window up until it is clicked. A stored "0" goes on to
        // the main window, so handsOver is the opposite of the setting.
        QTest::addColumn<QByteArray>("welcomScreen");
        QTest::addColumn<bool>("handsOver");
        QTest::newRow("welcome window wanted") << QByteArray("1") << false;
        QTest::newRow("welcome window skipped") << QByteArray("0") << true;
    }

    void creationOrderAndHandOver()
    {
        QFETCH(QByteArray, welcomScreen);
        QFETCH(bool, handsOver);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Written before the application exists, because the settings are read while the forms are
        // created. The key's spelling must match the one the program reads and writes.
        WriteTestFile(iniPath(dir), "[System]\r\nLanguage=0\r\nWelcomScreen=" + welcomScreen + "\r\n");

        FakeServices services;
        ToolApplication app(services, dir.path());
        app.createForms();

        // dialogsMadeWhenFirstAsked() finds only the first two of these windows after
        // createForms(), so asking forms() for the list is what brings the other four into being.
        // The order is compared as well as the names.
        const QStringList expected{"WelcomeWindow", "MainWindow", "AboutDialog", "UpgradeDialog", "TrafficWindow", "LoginDialog"};
        QStringList created;
        for (const QPointer<QWidget> &form : app.forms())
            created << QString::fromLatin1(form->metaObject()->className());
        QCOMPARE(created, expected);
        // The welcome window stays the main form in both rows, even when it is skipped. The cast
        // gives both sides of the comparison the same type.
        QCOMPARE(app.mainForm(), static_cast<QWidget *>(app.welcome()));
        // The welcome window's creation built the texts and read the settings
        // before the main window was made from them.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("lang.txt"))));
        QCOMPARE(welcomeEntry(app)->isChecked(), !handsOver);
        QCOMPARE(searchButton(app.mainWindow())->text(), QStringLiteral("Search Device"));
        // Even with the welcome window skipped, creating the forms shows nothing of the main
        // window; that waits for run().
        QVERIFY(!app.mainWindow()->isVisible());

        app.run();
        // The wait has to succeed in both rows, so a skipped welcome window also comes up before
        // it hands over. settle() then lets the hand-over finish.
        QVERIFY(QTest::qWaitForWindowExposed(app.welcome()));
        settle();
        QCOMPARE(app.mainWindow()->isVisible(), handsOver);
        QCOMPARE(app.welcome()->isVisible(), !handsOver);
        // The endpoint opens only when the main window shows.
        QCOMPARE(services.Udp->Opens.size(), handsOver ? 1 : 0);

        // Only the row that keeps the welcome window needs the click. After it both rows are in
        // the same state and share the remaining checks.
        if (!handsOver) {
            QTest::mouseClick(startPicture(*app.welcome()), Qt::LeftButton, {}, QPoint(10, 10));
            settle();
            QVERIFY(app.mainWindow()->isVisible());
            QVERIFY(!app.welcome()->isVisible());
        }
        // One entry holding two numbers: whichever way the main window was reached, the endpoint
        // was opened once. A second opening would add an entry and fail here. The outer
        // parentheses keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(services.Udp->Opens, (QList<QList<quint16>>{{1901, 48899}}));

        // Closing the main window ends the program through the welcome
        // window's closing, which writes the port.
        app.mainWindow()->close();
        QVERIFY(app.terminated());
        QVERIFY(!app.restartRequested());
                // The session no longer holds the settings file after the close, so the text read
                // next is what the program leaves on disk.
                QVERIFY(!app.session()->settingsFile());
        const QByteArray ini = ReadTestFile(iniPath(dir));
        // Neither the device section nor the port was in the file this test wrote, so both come
        // from the closing. An empty list is still stored, as a count of 0.
        QVERIFY(ini.contains("[DevList]\r\nCount=0\r\n"));
        QVERIFY(ini.contains("GPIOPort=8899"));
        // Without a restart request, finishing succeeds and starts nothing; languageSwitch()
        // covers the other case.
        QVERIFY(app.finish());
        QVERIFY(services.ShellFake.Started.isEmpty());
    }

    void menuTag1TwiceWritesTwice()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        FakeServices services;
        ToolApplication app(services, dir.path());
        app.createForms();
        QVERIFY(welcomeEntry(app)->isChecked()); // nothing stored: shown

        // A second reader on the same file. Its default is an empty string, so a key that was
        // never written fails the comparisons below. Reading "0" and then "1" while the program
        // still runs shows that each trigger reaches the file at once, not at the close.
        IniFile ini(iniPath(dir));
        welcomeEntry(app)->trigger();
        QVERIFY(!welcomeEntry(app)->isChecked());
        QVERIFY(!app.session()->welcomeScreen());
        QCOMPARE(ini.readString(QStringLiteral("System"), QStringLiteral("WelcomScreen"), QString()), QStringLiteral("0"));

        welcomeEntry(app)->trigger();
        QVERIFY(welcomeEntry(app)->isChecked());
        QVERIFY(app.session()->welcomeScreen());
        QCOMPARE(ini.readString(QStringLiteral("System"), QStringLiteral("WelcomScreen"), QString()), QStringLiteral("1"));
        // Changing the setting leaves no message in the status line.
        QVERIFY(app.mainWindow()->stateText(0).trimmed().isEmpty());
        app.finish();
    }

    // The main window's menu and button reach the about, traffic and
    // upgrade windows through the application.
    void windowsReachEachOther()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // With the welcome window skipped, the main window comes up without a click.
        WriteTestFile(iniPath(dir), "[System]\r\nLanguage=0\r\nWelcomScreen=0\r\n");
        FakeServices services;
        ToolApplication app(services, dir.path());
        app.createForms();
        app.run();
        settle();
        QVERIFY(app.mainWindow()->isVisible());

        app.mainWindow()->findChild<QAction *>(QStringLiteral("N2"))->trigger();
        QVERIFY(app.about()->isVisible());
        app.about()->close();

        app.mainWindow()->openTrafficWindow();
        QVERIFY(app.traffic()->isVisible());
        // The fake answers the address question, so the answer must be set before
        // addRemoteDevice() asks. The device added becomes entry 0, which is selected next, and
        // AcceptConnection() then plays the remote side.
        services.DialogsFake.InputAnswer = QStringLiteral("10.66.0.20");
        app.mainWindow()->deviceSide()->addRemoteDevice();
        app.mainWindow()->selectDevice(0);
        services.Tcp->AcceptConnection();
        // Lines are counted as line breaks plus one, so one line without a break gives 0 + 1 = 1.
        // An empty log would give 1 too, which is why the ending is checked as well.
        QCOMPARE(trafficLog(*app.traffic())->toPlainText().count(QLatin1Char('\n')) + 1, 1);
        QVERIFY(trafficLog(*app.traffic())->toPlainText().endsWith(QStringLiteral("7E ")));

        // A modal window: closed at once should it wait (an earlier test's
        // end of the program lets it return at once).
        QTimer::singleShot(0, app.webUp(), [&app] { app.webUp()->reject(); });
        bandControl<QPushButton>(*app.mainWindow(), "btn_WebUp")->click();
        // The field keeps its text after the window is rejected, so it can be read here. It must
        // hold the address of the device selected above.
        QCOMPARE(addressEdit(*app.webUp())->text(), QStringLiteral("10.66.0.20"));
        app.mainWindow()->close();
        QVERIFY(app.terminated());
        app.finish();
    }

    // The dialogs are made when they are first asked for, and once.
    void dialogsMadeWhenFirstAsked()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WriteTestFile(iniPath(dir), "[System]\r\nLanguage=0\r\nWelcomScreen=0\r\n");
        FakeServices services;
        ToolApplication app(services, dir.path());
        app.createForms();
        // The program's windows that exist now (menus are windows too).
        const auto windows = [] {
            const QStringList program{"WelcomeWindow", "MainWindow", "AboutDialog", "UpgradeDialog", "TrafficWindow",
                                      "LoginDialog"};
            QStringList names;
            // topLevelWidgets() includes hidden windows, so a window counts from the moment it is
            // made. Its order is not defined, hence the sort before comparing.
            for (QWidget *window : QApplication::topLevelWidgets()) {
                const QString name = QString::fromLatin1(window->metaObject()->className());
                if (program.contains(name))
                    names << name;
            }
            names.sort();
            return names;
        };
        QCOMPARE(windows(), (QStringList{"MainWindow", "WelcomeWindow"}));

        app.run();
        settle();
        QVERIFY(app.mainWindow()->isVisible());
        app.mainWindow()->findChild<QAction *>(QStringLiteral("N2"))->trigger();
        QVERIFY(app.about()->isVisible());
        app.about()->close();
        // Opening it a second time must reuse the first dialog; another instance would put
        // AboutDialog in the list twice.
        app.mainWindow()->findChild<QAction *>(QStringLiteral("N2"))->trigger();
        QCOMPARE(windows(), (QStringList{"AboutDialog", "MainWindow", "WelcomeWindow"}));
        app.mainWindow()->findChild<QAction *>(QStringLiteral("N1"))->trigger();
        QCOMPARE(windows(), (QStringList{"AboutDialog", "MainWindow", "TrafficWindow", "WelcomeWindow"}));
        app.mainWindow()->close();
        QVERIFY(app.terminated());
        app.finish();
        // finish() has destroyed the windows although the application object is still in scope.
        QCOMPARE(windows(), QStringList());
    }

    // A request from outside (the session ending, a kill) ends the program
    // as the user's closing does: a device added is saved and the port
    // written; a dialog open at that moment is cancelled first, and its
    // handler goes on with the windows whole.
    void closeRequest_data()
    {
        QTest::addColumn<QByteArray>("welcomScreen");
        QTest::addColumn<bool>("dialogOpen");
        QTest::newRow("main window shown") << QByteArray("0") << false;
        QTest::newRow("a dialog open over it") << QByteArray("0") << true;
        // No device is added in this row, so the file must end without an address, yet the port is
        // still written.
        QTest::newRow("welcome window only") << QByteArray("1") << false;
    }

    void closeRequest()
    {
        QFETCH(QByteArray, welcomScreen);
        QFETCH(bool, dialogOpen);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WriteTestFile(iniPath(dir), "[System]\r\nLanguage=0\r\nWelcomScreen=" + welcomScreen + "\r\n");
        FakeServices services;
        ToolApplication app(services, dir.path());
        app.createForms();
        app.run();
        settle();
        const bool mainShown = welcomScreen == "0";
        QCOMPARE(app.mainWindow()->isVisible(), mainShown);
        if (mainShown) {
            services.DialogsFake.InputAnswer = QStringLiteral("10.66.0.20");
            app.mainWindow()->deviceSide()->addRemoteDevice();
            QCOMPARE(app.mainWindow()->engine().devices().count(), 1);
        }

        if (dialogOpen) {
            // In a handler of the program's message loop, as a button's.
            // (QCoreApplication::exec: a loop of its own would return at
            // once after an earlier row's end of the program.)
            bool handlerWentOn = false;
            // Two loops are nested here: the timer runs inside exec() below, and dialog.exec()
            // starts an inner loop in which close() is called. The close must reject the dialog
            // and let this handler continue before the program ends. So at this point the result
            // is Rejected, the main window is visible, its list exists and terminated() is still
            // false.
            QTimer::singleShot(0, &app, [&app, &handlerWentOn] {
                QDialog dialog(app.mainWindow());
                // Set before exec(), which does not return until the dialog ends.
                QTimer::singleShot(0, &dialog, [&app] { app.close(); });
                const int result = dialog.exec();
                handlerWentOn = result == QDialog::Rejected && app.mainWindow()->isVisible()
                                && app.mainWindow()->deviceSide()->list() && !app.terminated();
            });
            // A guard against hanging: if the program does not quit within 10000 ms, the loop
            // exits with 1 and the comparison with 0 fails.
            QTimer limit;
            limit.setSingleShot(true);
            connect(&limit, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
            limit.start(10000);
            QCOMPARE(QCoreApplication::exec(), 0);
            QVERIFY(handlerWentOn);
            QVERIFY(app.terminated());
        } else {
            // With no dialog to cancel, the program has ended by the time close() returns.
            app.close();
            QVERIFY(app.terminated());
        }
        QVERIFY(!app.mainWindow()->isVisible());
        QVERIFY(!app.welcome()->isVisible());
        QVERIFY(!app.session()->settingsFile());
        const QByteArray ini = ReadTestFile(iniPath(dir));
        QVERIFY(ini.contains("GPIOPort=8899"));
        QCOMPARE(ini.contains("IP=10.66.0.20"), mainShown);
        QVERIFY(app.finish());
        QVERIFY(services.ShellFake.Started.isEmpty());
    }

    // The language entry stores the other language, saves the list and
    // asks for a fresh start.
    void languageSwitch()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WriteTestFile(iniPath(dir), "[System]\r\nLanguage=0\r\n");
        FakeServices services;
        ToolApplication app(services, dir.path());
        app.createForms();
        services.DialogsFake.InputAnswer = QStringLiteral("10.66.0.21");
        // Gives the list an entry, so its saving can be seen in the file. run() is not needed: the
        // menu works on windows that were created but never shown.
        app.mainWindow()->deviceSide()->addRemoteDevice();
        app.mainWindow()->findChild<QAction *>(QStringLiteral("English1"))->trigger();
        QVERIFY(app.restartRequested());
        // Read before finish(), so the language and the list must already have been written by the
        // menu entry itself.
        const QByteArray ini = ReadTestFile(iniPath(dir));
        QVERIFY(ini.contains("Language=1"));
        QVERIFY(ini.contains("IP=10.66.0.21"));
        QVERIFY(app.finish());
        // The requested restart is recorded as exactly one start.
        QCOMPARE(services.ShellFake.Started.size(), 1);
    }

    void windowTitles_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("versionCaption");
        QTest::newRow("Chinese") << QByteArray("1") << QStringLiteral("欢迎使用Tarvex V2.1.1.0") << QStringLiteral("版本：");
        QTest::newRow("English") << QByteArray("0") << QStringLiteral("Welcom to use Tarvex V2.1.1.0") << QStringLiteral("Version:");
    }

    void windowTitles()
    {
        QFETCH(QByteArray, language);
        QFETCH(QString, title);
        QFETCH(QString, versionCaption);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WriteTestFile(iniPath(dir), "[System]\r\nLanguage=" + language + "\r\n");
        FakeServices services;
        ToolApplication app(services, dir.path());
        app.createForms();

        QCOMPARE(app.welcome()->windowTitle(), title);
        QCOMPARE(app.mainWindow()->windowTitle(), title);
        QCOMPARE(app.title(), title);
        // The dialog is made by this first call to about(), after the language was read, so its
        // caption follows the stored setting.
        QCOMPARE(aboutVersionLabel(*app.about())->text(), versionCaption);
        QCOMPARE(versionLabel(*app.about())->text(), QStringLiteral(" V2.1.1.0"));
        app.finish();
    }

    // Each control of the about window where it was designed to be; Slack
    // where the width of a caption in the font decides.
    void aboutGeometry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("slack");
        // Rectangles are x, y, width and height inside the window of 473 by 235. For example
        // lbl_About_version covers x 170 to 214 (170 + 45 - 1) and lbl_version starts at 216, one
        // column clear. As the caption's width follows the font, both rows get a slack of 4.
        QTest::newRow("img_About") << "img_About" << QRect(48, 38, 79, 80) << 0;
        QTest::newRow("lbl_SoftName") << "lbl_SoftName" << QRect(170, 31, 247, 13) << 0;
        QTest::newRow("lbl_About_version") << "lbl_About_version" << QRect(170, 51, 45, 13) << 4;
        QTest::newRow("lbl_version") << "lbl_version" << QRect(216, 51, 157, 13) << 4;
        QTest::newRow("lbl_Aboutl_Description") << "lbl_Aboutl_Description" << QRect(170, 71, 265, 73) << 0;
        QTest::newRow("Bevel1") << "Bevel1" << QRect(25, 147, 409, 2) << 0;
        QTest::newRow("lbl_About_Contact") << "lbl_About_Contact" << QRect(39, 168, 73, 13) << 0;
        QTest::newRow("lbl_About_Website") << "lbl_About_Website" << QRect(115, 167, 176, 13) << 4;
        QTest::newRow("lbl_About_Tel") << "lbl_About_Tel" << QRect(39, 182, 82, 13) << 0;
        QTest::newRow("lbl_About_Email") << "lbl_About_Email" << QRect(124, 182, 140, 13) << 4;
        QTest::newRow("lbl_About_Settings") << "lbl_About_Settings" << QRect(39, 208, 395, 13) << 0;
        QTest::newRow("btn_About_Yes") << "btn_About_Yes" << QRect(307, 171, 111, 25) << 0;
    }

    void aboutGeometry()
    {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QFETCH(int, slack);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        OpenTestSettings(dir.path());
        // A failed check returns from the test at once, so the guard is what closes the settings
        // on every path. It is declared before the dialog and therefore runs after the dialog is
        // gone.
        const auto close = qScopeGuard([] { CloseTestSettings(); });
        FakeServices services;
        AboutDialog about(services, dir.path());
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.size(), QSize(473, 235));
        // Equal limits mean the user cannot resize the window, so the fixed positions hold.
        QCOMPARE(about.minimumSize(), about.maximumSize());
        auto *widget = about.findChild<QWidget *>(name);
        QVERIFY(widget);
        // The message carries the actual rectangle, so a failure shows where the control really
        // is.
        QVERIFY2(NearRect(widget->geometry(), rect, slack), qPrintable(RectText(widget->geometry())));
    }

    // Every caption and the button show their text whole, and a caption
    // keeps clear of what follows it on its row.
    void aboutTextsFit_data()
    {
        AddLanguageRows();
    }

    void aboutTextsFit()
    {
        QFETCH(bool, chinese);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        OpenTestSettings(dir.path());
        const auto close = qScopeGuard([] { CloseTestSettings(); });
        // Set before the dialog is built, so that its captions come out in the row's language.
        testSession().setChinese(chinese);
        FakeServices services;
        AboutDialog about(services, dir.path());
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // Shows that the language took effect; otherwise both rows could be measuring the same
        // texts.
        QCOMPARE(contactLabel(about)->text(), chinese ? QStringLiteral("联系我们：") : QStringLiteral("Contact Us:"));
        // Comparing with an empty list, rather than testing for emptiness, makes a failure name
        // the clipped texts.
        QCOMPARE(ClippedTexts(&about), QStringList());
        // Pairs of left and right neighbours. The website label appears twice, once to the right
        // of the contact caption and once to the left of the button.
        const std::pair<QWidget *, QWidget *> rows[] = {{aboutVersionLabel(about), versionLabel(about)},
                                                        {contactLabel(about), websiteLabel(about)},
                                                        {phoneLabel(about), emailLabel(about)},
                                                        {websiteLabel(about), okButton(about)}};
        // right() is the last column inside a rectangle, x + width - 1. With the designed sizes
        // the contact caption ends at 39 + 73 - 1 = 111 and the website starts at 115, so they
        // stay apart.
        for (const auto &[caption, next] : rows)
            QVERIFY2(caption->geometry().right() < next->x(), qPrintable(caption->objectName()));
    }
};

// Makes the QApplication that all tests here share and runs the slots in the order declared. The
// moc file is included after it because the class with Q_OBJECT is defined in a source file, not a
// header.
QTEST_MAIN(TestStart)
#include "tst_start.moc"
