// The window tells which settings folder it uses (status line, about
// window) in either language, and the language switch's fresh start keeps
// a folder named on the command line.

#include <QtTest>

#include "AboutDialogControls.h"
#include "FakeServices.h"
#include "TestFiles.h"

#include "application/ToolApplication.h"
#include "mainwindow/MainWindow.h"
#include "windows/AboutDialog.h"
#include "widgets/Controls.h"

#include <QAction>
#include <QLabel>

// Starts the whole application on a temporary settings folder with fake services, then checks
// where that folder is shown and what a restart would be started with. Both tests follow the same
// order: program.ini is written first because it decides the language the windows are made in,
// createForms() makes the windows, and finish() ends the application, which is also when a
// requested restart is carried out.
class TestFolderInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); }

    void folderShown_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("caption");
        QTest::newRow("English") << QByteArray("0") << QStringLiteral("Settings folder: ");
        QTest::newRow("Chinese") << QByteArray("1") << QStringLiteral("设置文件夹：");
    }

    void folderShown()
    {
        QFETCH(QByteArray, language);
        QFETCH(QString, caption);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WriteTestFile(dir.filePath(QStringLiteral("program.ini")), "[System]\r\nLanguage=" + language + "\r\n");
        // Declared before the application, so the services outlive it.
        FakeServices services;
        ToolApplication app(services, dir.path());
        app.createForms();
        const QString whole = caption + QDir::toNativeSeparators(dir.path());

        auto *panel = app.mainWindow()->findChild<QLabel *>(QStringLiteral("stat_IOT_Panel2"));
        QVERIFY(panel);
        // The tool tip carries the full path, however much the visible text had to be shortened.
        QCOMPARE(panel->toolTip(), whole);
        // The panel is narrow: the path is shortened in the middle, the
        // caption stays readable.
        QVERIFY2(panel->text().startsWith(QLatin1Char(' ') + caption.left(4)), qPrintable(panel->text()));
        QVERIFY(panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->width());
        // Either the text fitted and is complete, or it contains the ellipsis character. Text cut
        // off without a sign would fail here.
        QVERIFY(panel->text() == QLatin1Char(' ') + whole || panel->text().contains(QChar(0x2026)));

        AboutDialog *about = app.about();
        QCOMPARE(settingsLabel(*about)->toolTip(), whole);
        QVERIFY(settingsLabel(*about)->text().startsWith(caption.left(4)));
        QVERIFY(about->rect().contains(settingsLabel(*about)->geometry()));
        // Below the contact rows and the button, overlapping none.
        for (QWidget *other : {static_cast<QWidget *>(phoneLabel(*about)), static_cast<QWidget *>(emailLabel(*about)),
                               static_cast<QWidget *>(okButton(*about)), static_cast<QWidget *>(bevel(*about))})
            QVERIFY(!other->geometry().intersects(settingsLabel(*about)->geometry()));
        QVERIFY(app.finish());
    }

    void restartKeepsNamedFolder_data()
    {
        // The arguments are just kept and handed on, so they need not match the folder this
        // application runs on.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("named folder") << QStringList{QStringLiteral("--settings-dir"), QStringLiteral("/srv/tarvex")};
        QTest::newRow("usual folder") << QStringList();
    }

    void restartKeepsNamedFolder()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WriteTestFile(dir.filePath(QStringLiteral("program.ini")), "[System]\r\nLanguage=0\r\n");
        FakeServices services;
        ToolApplication app(services, dir.path());
        app.setRestartArguments(arguments);
        app.createForms();
        // English is already the language in use; choosing it still asks for the restart.
        app.mainWindow()->findChild<QAction *>(QStringLiteral("English1"))->trigger();
        QVERIFY(app.restartRequested());
        QVERIFY(app.finish());
        // Exactly one program may be started, and its arguments must be the ones given: the folder
        // option where it was named, an empty list where it was not.
        QCOMPARE(services.ShellFake.Started.size(), 1);
        QCOMPARE(services.ShellFake.Started.first().second, arguments);
    }
};

QTEST_MAIN(TestFolderInfo)
#include "tst_folderinfo.moc"
