// The ARP table's flush before a device's web page opens on Windows: arp
// -d * without a window, never waited for, and the page opens whether arp
// ran, refused (it needs an administrator) or could not start.

#include "FakeServices.h"
#include "TestSettings.h"

#include "devices/DeviceListView.h"
#include "devices/DeviceTile.h"
#include "mainwindow/DeviceSidePanel.h"
#include "mainwindow/MainWindow.h"
#include "platform/ArpCache.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <windows.h>

namespace {

const char *const HoldOption = "--hold";
const char *const RefuseOption = "--refuse";

// Helpers that stand for arp. --hold: a slow one that says it started, then
// waits (bounded) until the test lets it go. --refuse: one without the
// rights, which says it ran and fails.
int helper(const char *option, const QString &folder)
{
    const QDir dir(folder);
    const bool refuse = qstrcmp(option, RefuseOption) == 0;
    QFile ran(dir.filePath(QLatin1String(refuse ? "refused" : "started")));
    if (!ran.open(QIODevice::WriteOnly) || ran.write("ran") != 3)
        return 2;
    ran.close();
    if (refuse)
        return 1;
    for (int i = 0; i < 400; ++i) {
        if (QFile::exists(dir.filePath(QStringLiteral("release")))) {
            QFile done(dir.filePath(QStringLiteral("done")));
            return done.open(QIODevice::WriteOnly) ? 0 : 2;
        }
        ::Sleep(50);
    }
    QFile timedOut(dir.filePath(QStringLiteral("timed-out")));
    return timedOut.open(QIODevice::WriteOnly) ? 1 : 2;
}

// The program's own shell for running programs, with what it was asked
// and how the start went recorded; pages are only recorded.
class RecordingShell : public Shell
{
public:
    explicit RecordingShell(Shell &real) : m_real(real) {}

    bool openUrl(const QString &url) override
    {
        URLs << url;
        return true;
    }
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        return m_real.startDetached(program, arguments);
    }
    bool runHidden(const QString &program, const QStringList &arguments) override
    {
        const auto instead = ProgramFor.constFind(program);
        const bool ok = instead == ProgramFor.cend() ? m_real.runHidden(program, arguments)
                                                     : m_real.runHidden(instead->first, instead->second);
        Hidden << qMakePair(program, arguments);
        HiddenStarted << ok;
        return ok;
    }

    QStringList URLs;
    QList<QPair<QString, QStringList>> Hidden;
    QList<bool> HiddenStarted;
    // Programs (with their arguments) run in place of the ones asked for.
    QHash<QString, QPair<QString, QStringList>> ProgramFor;

private:
    Shell &m_real;
};

class ShellServices : public FakeServices
{
public:
    explicit ShellServices(Shell &shell) : m_shell(shell) {}
    Shell &getShell() override { return m_shell; }

private:
    Shell &m_shell;
};

} // namespace

class TestArpCacheWin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init() { OpenTestSettings(m_dir.path()); }
    void cleanup() { CloseTestSettings(); }

    void flushRunsArpHidden()
    {
        FakeShell shell;
        ArpCache::flush(shell);
        QCOMPARE(shell.Hidden.size(), 1);
        QCOMPARE(shell.Hidden.at(0).first, QStringLiteral("arp"));
        QCOMPARE(shell.Hidden.at(0).second, (QStringList{QStringLiteral("-d"), QStringLiteral("*")}));
        QVERIFY(shell.URLs.isEmpty());
    }

    // The hidden run comes back while the program still runs.
    void hiddenRunDoesNotWait()
    {
        QTemporaryDir hold;
        QVERIFY(hold.isValid());
        QtServices services;
        QVERIFY(services.getShell().runHidden(QCoreApplication::applicationFilePath(),
                                              {QString::fromLatin1(HoldOption), hold.path()}));
        const QString started = hold.filePath(QStringLiteral("started"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(started).size() == 3, 15000);
        // Had the run waited, the helper would have timed out first.
        QVERIFY(!QFile::exists(hold.filePath(QStringLiteral("timed-out"))));
        QFile release(hold.filePath(QStringLiteral("release")));
        QVERIFY(release.open(QIODevice::WriteOnly));
        release.close();
        // Gone before its folder goes.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(hold.filePath(QStringLiteral("done"))), 15000);
    }

    // The Website link of a tile: arp first, then the page, however arp
    // fares. Wine's own arp ends well; the helper refuses as arp does
    // without an administrator's rights.
    void pageOpensHoweverArpEnds_data()
    {
        QTest::addColumn<QString>("instead"); // what runs for arp: "", "refuse" or a missing program
        QTest::addColumn<bool>("starts");
        QTest::newRow("Wine's arp") << QString() << true;
        QTest::newRow("arp refuses") << QStringLiteral("refuse") << true;
        QTest::newRow("arp cannot start") << QStringLiteral("C:/windows/system32/no-such-arp.exe") << false;
    }

    void pageOpensHoweverArpEnds()
    {
        QFETCH(QString, instead);
        QFETCH(bool, starts);
        QTemporaryDir marks;
        QVERIFY(marks.isValid());
        QtServices real;
        RecordingShell shell(real.getShell());
        if (instead == QLatin1String("refuse"))
            shell.ProgramFor.insert(QStringLiteral("arp"),
                                    {QCoreApplication::applicationFilePath(),
                                     {QString::fromLatin1(RefuseOption), marks.path()}});
        else if (!instead.isEmpty())
            shell.ProgramFor.insert(QStringLiteral("arp"), {instead, {QStringLiteral("-d"), QStringLiteral("*")}});
        ShellServices services(shell);
        MainWindow main(testSession(), services);
        main.engine().devices().clear();
        DeviceRecord device = main.engine().devices().newRecord();
        device.name = QStringLiteral("Hall");
        device.address = QStringLiteral("10.66.0.11");
        device.mac = Bytes6{0xD8, 0xB0, 0x4C, 0, 0, 1};
        main.engine().devices().add(device);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        DeviceTile *tile = main.deviceSide()->list()->tileAt(0);
        QVERIFY(tile);
        QTest::mouseClick(tile->actionWidget(DeviceTile::Action::OpenWebsite), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(shell.Hidden.size(), 1);
        QCOMPARE(shell.Hidden.at(0).first, QStringLiteral("arp"));
        QCOMPARE(shell.Hidden.at(0).second, (QStringList{QStringLiteral("-d"), QStringLiteral("*")}));
        QCOMPARE(shell.HiddenStarted, QList<bool>{starts});
        QCOMPARE(shell.URLs, QStringList{QStringLiteral("http://10.66.0.11:80/")});
        if (instead == QLatin1String("refuse"))
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(marks.filePath(QStringLiteral("refused"))).size() == 3, 15000);
    }

private:
    QTemporaryDir m_dir;
};

int main(int argc, char *argv[])
{
    if (argc == 3 && (qstrcmp(argv[1], HoldOption) == 0 || qstrcmp(argv[1], RefuseOption) == 0))
        return helper(argv[1], QString::fromLocal8Bit(argv[2]));
    QApplication app(argc, argv);
    TestArpCacheWin test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_arpcachewin.moc"
