// The traffic log end to end, inside the test LAN's txhost: the tool's
// application as the program starts it with --traffic-log FILE (windows
// offscreen, the platform's own sockets), against the simulators
// e2e_traffic.sh starts:
//   10.66.0.11  Log1 D8:B0:4C:00:00:81  4/4/2, the default password
//   10.66.0.12  Log2 D8:B0:4C:00:00:82  6/3/1, password pump42
// A search, the login and parameter read of Log2, its I/O link and an
// output click go to the file while the traffic window stays closed.
// Every wait is bounded.

#include "DeviceSideControls.h"
#include "TestFiles.h"

#include "application/ToolApplication.h"
#include "devices/DeviceListView.h"
#include "iopanel/IoControlArea.h"
#include "mainwindow/MainWindow.h"
#include "platform/Services.h"
#include "windows/LoginDialog.h"
#include "windows/TrafficWindow.h"
#include "widgets/Controls.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Log1 = QStringLiteral("10.66.0.11");
const QString Log2 = QStringLiteral("10.66.0.12");

constexpr int SearchWaitMs = 15000;
constexpr int ReplyWaitMs = 5000;

struct LogLine
{
    QString direction; // "UDP >" ...
    QString peer;
    QString bytes;     // "FF 01 ... "
};

} // namespace

class TestE2ETraffic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void searchReadsAndIoInTheFile();

private:
    QList<LogLine> readLog(QStringList *malformed) const;
    DeviceTile *tileAt(const QString &ip) const;

    QTemporaryDir m_dir;
    QString m_log;
    std::unique_ptr<QtServices> m_services;
    std::unique_ptr<ToolApplication> m_app;
    int m_loginPrompts = 0;
};

void TestE2ETraffic::initTestCase()
{
    QVERIFY(m_dir.isValid());
    installFontSubstitutes();
    WriteTestFile(m_dir.filePath(QStringLiteral("program.ini")), "[System]\r\nLanguage=0\r\nWelcomScreen=0\r\n");
    m_log = m_dir.filePath(QStringLiteral("traffic.log"));
    m_services = std::make_unique<QtServices>();
    m_app = std::make_unique<ToolApplication>(*m_services, m_dir.path());
    QString error;
    QVERIFY2(m_app->openTrafficLog(m_log, &error), qPrintable(error));
    m_app->createForms();
    // The login window answers with Log2's password (its dialog is modal).
    m_app->mainWindow()->setLoginPrompt([this] {
        ++m_loginPrompts;
        return std::optional<LoginAnswer>(LoginAnswer{QStringLiteral("admin"), QStringLiteral("pump42")});
    });
    m_app->run();
    QVERIFY(QTest::qWaitForWindowExposed(m_app->mainWindow()));
    QVERIFY(m_app->mainWindow()->engine().udpLink().isOpen());
}

void TestE2ETraffic::cleanupTestCase()
{
    if (m_app && m_app->mainWindow())
        m_app->mainWindow()->close();
    if (m_app)
        m_app->finish();
    m_app.reset();
    m_services.reset();
}

DeviceTile *TestE2ETraffic::tileAt(const QString &ip) const
{
    MainWindow *main = m_app->mainWindow();
    return main->deviceSide()->list()->tileAt(main->engine().devices().indexOfAddress(ip));
}

QList<LogLine> TestE2ETraffic::readLog(QStringList *malformed) const
{
    QFile file(m_log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression shape(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}  ((?:UDP|TCP) [<>])  (\\S+) +((?:[0-9A-F*]{2} )+)$"));
    QList<LogLine> lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = shape.match(line);
        if (m.hasMatch())
            lines << LogLine{m.captured(1), m.captured(2), m.captured(3)};
        else
            *malformed << line;
    }
    return lines;
}

void TestE2ETraffic::searchReadsAndIoInTheFile()
{
    MainWindow *main = m_app->mainWindow();
    QTest::mouseClick(searchButton(main), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(searchButton(main)->isEnabled(), SearchWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(main->deviceSide()->list()->count(), 2, ReplyWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(tileAt(Log1) && tileAt(Log1)->record().login.isLog, ReplyWaitMs);

    // Log2 refused the default password: selecting asks for its own, reads
    // its record with it and opens the I/O link.
    QTest::mouseClick(tileAt(Log2)->actionWidget(DeviceTile::Action::Connect), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(int(tileAt(Log2)->linkState()), 2, ReplyWaitMs);
    QCOMPARE(m_loginPrompts, 1);
    QTRY_VERIFY_WITH_TIMEOUT(!main->engine().ioSession().readSequenceRunning(), ReplyWaitMs);
    OutputButton *first = main->ioArea()->outputPanel()->fGet(0);
    QVERIFY(first);
    const bool was = first->state();
    QTest::mouseClick(first, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(first->state(), !was, ReplyWaitMs);
    // All of it while the traffic window was never shown.
    QVERIFY(!m_app->traffic()->isVisible());

    QStringList malformed;
    const QList<LogLine> lines = readLog(&malformed);
    QVERIFY2(malformed.isEmpty(), qPrintable(malformed.join(QLatin1Char('\n'))));
    const auto count = [&lines](const char *direction, const QString &peer, const std::function<bool(const QString &)> &bytes) {
        int n = 0;
        for (const LogLine &l : lines)
            n += l.direction == QLatin1String(direction) && l.peer == peer && bytes(l.bytes);
        return n;
    };
    const QString broadcast = QStringLiteral("255.255.255.255:1901");
    const auto startsWith = [](const char *head) {
        return [head](const QString &b) { return b.startsWith(QLatin1String(head)); };
    };
    const auto ofSize = [](int size) { return [size](const QString &b) { return b.size() == 3 * size; }; };
    // The search, the reads of both controllers (password masked) and the
    // records they sent back.
    QCOMPARE(count("UDP >", broadcast, [](const QString &b) { return b == QLatin1String("FF 01 01 02 "); }), 1);
    QVERIFY(count("UDP >", broadcast, startsWith("FF 13 03 D8 B0 4C 00 00 81 61 64 6D 69 6E 00 ** ** ** ** ** ** ")) >= 1);
    QVERIFY(count("UDP >", broadcast, startsWith("FF 13 03 D8 B0 4C 00 00 82 61 64 6D 69 6E 00 ** ** ** ** ** ** ")) >= 2);
    QVERIFY(count("UDP <", Log1 + QStringLiteral(":1901"), ofSize(287)) >= 1);
    QVERIFY(count("UDP <", Log2 + QStringLiteral(":1901"), ofSize(287)) >= 1);
    // The I/O link to Log2: the counts request and its reply, the output click.
    QString ioPeer;
    for (const LogLine &l : lines)
        if (l.direction == QLatin1String("TCP >") && l.peer.startsWith(Log2 + QLatin1Char(':')))
            ioPeer = l.peer;
    QVERIFY(!ioPeer.isEmpty());
    QCOMPARE(count("TCP >", ioPeer, [](const QString &b) { return b == QLatin1String("7E "); }), 1);
    QVERIFY(count("TCP <", ioPeer, startsWith("FE ")) >= 1);
    QVERIFY(count("TCP >", ioPeer, [](const QString &) { return true; }) >= 4);
    // Log1 was never selected: no I/O frames of it.
    for (const LogLine &l : lines)
        QVERIFY2(!(l.direction.startsWith(QLatin1String("TCP")) && l.peer.startsWith(Log1 + QLatin1Char(':'))),
                 qPrintable(l.peer));

    // No password in clear: neither the default one nor Log2's.
    QFile file(m_log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll().toUpper();
    for (const char *secret : {"pump42", "tesvo"}) {
        const QByteArray s(secret);
        QVERIFY2(!text.contains(s.toUpper()), secret);
        QVERIFY2(!text.contains(s.toHex(' ').toUpper()), secret);
    }
    QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    qInfo("%lld lines in the traffic log", qint64(lines.size()));
}

QTEST_MAIN(TestE2ETraffic)
#include "tst_e2e_traffic.moc"
