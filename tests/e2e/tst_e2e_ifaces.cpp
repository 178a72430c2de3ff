// A search from a PC with two network cards, inside the test LAN's txhost:
// the real main window (offscreen) with the platform's own UDP endpoint,
// against the simulators e2e_ifaces.sh starts on two segments. txhost's
// default route is on eth0, so a single send to 255.255.255.255 would reach
// the first segment only.
//   eth0  10.66.0.11  Site1       10.66.0.12  Site2
//   eth1  10.67.0.11  Office1     10.67.0.12  module "Lamp9" of the other family
// Searches run on the real timers; every wait is bounded.

#include "DeviceSideControls.h"
#include "E2EWindow.h"

#include "protocol/udpframes.h"
#include "session/ProgramTexts.h"

#include <QPushButton>
#include <QtTest>

namespace {

struct TSegmentDev
{
    const char *ip;
    const char *name;
    const char *interfaceName;
    int sim;
    bool module;
};

const TSegmentDev Devices[] = {
    {"10.66.0.11", "Site1", "eth0", 1, false},
    {"10.66.0.12", "Site2", "eth0", 2, false},
    {"10.67.0.11", "Office1", "eth1", 3, false},
    {"10.67.0.12", "Lamp9", "eth1", 4, true},
};
const QByteArray Office1Mac = QByteArray::fromHex("D8B04C000063");

constexpr int SearchWaitMs = 15000; // 2000 ms window, 200 ms a read, and room
constexpr int ReplyWaitMs = 5000;

QString shown(const char *key)
{
    // The status line puts one blank before every text.
    return QLatin1Char(' ') + langText(QString::fromLatin1(key));
}

bool isUdpIn(const TTraceLine &l, int port, const QByteArray &bytes)
{
    return l.transport == QLatin1String("udp") && l.dir == QLatin1String("in") && l.port == port
           && l.hex.join(QLatin1Char(' ')) == HexTokens(bytes);
}

} // namespace

class TestE2EIfaces : public E2EWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void searchReachesBothNetworks();
    void restartFrameReachesSecondNetwork();
    void limitToOneInterface();
    void limitNamingNoneUpSaysNoNetwork();

private:
    // Presses the search button and waits until it is free again.
    void search();
    // How many search frames and module keywords simulator n has seen.
    int seen(int n, int port, const QByteArray &bytes) const;
};

void TestE2EIfaces::initTestCase()
{
    openServices("e2e_ifaces.sh");
    if (QTest::currentTestFailed())
        return;
    showMainWindow();
}

void TestE2EIfaces::cleanupTestCase()
{
    closeServices();
}

void TestE2EIfaces::search()
{
    QVERIFY(searchButton(m_main.get())->isEnabled());
    QTest::mouseClick(searchButton(m_main.get()), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(searchButton(m_main.get())->isEnabled(), SearchWaitMs);
}

int TestE2EIfaces::seen(int n, int port, const QByteArray &bytes) const
{
    int count = 0;
    for (const TTraceLine &l : trace(n))
        count += isUdpIn(l, port, bytes) ? 1 : 0;
    return count;
}

// Every device of both networks becomes one tile, naming the interface it
// answered on; each device got the search exactly once (one send per
// interface: a second one would make every controller announce twice and
// the module give two tiles).
void TestE2EIfaces::searchReachesBothNetworks()
{
    search();
    QTRY_COMPARE_WITH_TIMEOUT(list().count(), 4, ReplyWaitMs);
    QCOMPARE(m_main->engine().discovery().announcements().size(), 3);
    for (const TSegmentDev &d : Devices) {
        DeviceTile *tile = tileAt(QString::fromLatin1(d.ip));
        QVERIFY2(tile, d.ip);
        QCOMPARE(tile->isRemote(), d.module);
        QCOMPARE(untilFirstZero(tile->deviceName()), QString::fromLatin1(d.name));
        QCOMPARE(tile->record().interfaceName, std::optional<QString>(QString::fromLatin1(d.interfaceName)));
        QCOMPARE(tile->toolTip(), langText(QStringLiteral("lang_Hint_Interface")).arg(QLatin1String(d.interfaceName)));
        if (d.module) {
            QCOMPARE(seen(d.sim, ModulePort, QByteArray(ModuleKeyword)), 1);
        } else {
            QCOMPARE(seen(d.sim, ParamPort, searchFrame()), 1);
            QVERIFY(tile->record().login.isLog);
        }
    }
    QCOMPARE(m_main->stateText(1), shown("lang_Hint_DevNum") + QStringLiteral("4"));
}

// A configuration frame is a broadcast too: it reaches the device on the
// second network, which acknowledges it.
void TestE2EIfaces::restartFrameReachesSecondNetwork()
{
    const int index = m_main->engine().devices().indexOfAddress(QStringLiteral("10.67.0.11"));
    QVERIFY(index >= 0);
    DeviceTile *tile = list().tileAt(index);
    QVERIFY(tile);
    QTest::mouseClick(tile->actionWidget(DeviceTile::Action::Restart), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(status(), shown("lang_Hint_ACK"), ReplyWaitMs);
    const auto isRestart = [](const TTraceLine &l) { return IsParamFrameFor(l, UdpCmdRestart, Office1Mac); };
    QTRY_VERIFY_WITH_TIMEOUT(FindLine(trace(3), isRestart) >= 0, ReplyWaitMs);
    int frames = 0;
    for (const TTraceLine &l : trace(3))
        frames += isRestart(l) ? 1 : 0;
    QCOMPARE(frames, 1);
    // The first network saw it as well and left it to its device.
    QTRY_VERIFY_WITH_TIMEOUT(FindLine(trace(1), isRestart) >= 0, ReplyWaitMs);
}

// Limited to eth1, the search goes out of eth1 only and answers from eth0's
// network are not listed.
void TestE2EIfaces::limitToOneInterface()
{
    const int site1Before = seen(1, ParamPort, searchFrame());
    const int office1Before = seen(3, ParamPort, searchFrame());
    m_main->engine().udpLink().setInterfaces({QStringLiteral("eth1")});
    search();
    QTRY_COMPARE_WITH_TIMEOUT(list().count(), 2, ReplyWaitMs);
    m_main->engine().udpLink().setInterfaces({});
    QVERIFY(tileAt(QStringLiteral("10.67.0.11")));
    QVERIFY(tileAt(QStringLiteral("10.67.0.12")));
    QCOMPARE(seen(3, ParamPort, searchFrame()), office1Before + 1);
    QCOMPARE(seen(1, ParamPort, searchFrame()), site1Before);
    QCOMPARE(m_main->engine().discovery().announcements().size(), 1);
}

// A limit naming no interface that is up: nothing leaves, and the status
// line says that no network is up instead of showing a socket error.
void TestE2EIfaces::limitNamingNoneUpSaysNoNetwork()
{
    const int before = seen(1, ParamPort, searchFrame()) + seen(3, ParamPort, searchFrame());
    m_main->engine().udpLink().setInterfaces({QStringLiteral("eth9")});
    QTest::mouseClick(searchButton(m_main.get()), Qt::LeftButton);
    QCOMPARE(m_main->engine().udpLink().sendFailure(), UdpEndpoint::SendFailure::NoNetwork);
    QCOMPARE(status(), shown("lang_Hint_NoNetwork"));
    // It stays when the collecting window ends.
    QTest::qWait(Discovery::CollectMs + 500);
    QCOMPARE(status(), shown("lang_Hint_NoNetwork"));
    QCOMPARE(list().count(), 0);
    m_main->engine().udpLink().setInterfaces({});
    QCOMPARE(seen(1, ParamPort, searchFrame()) + seen(3, ParamPort, searchFrame()), before);
}

QTEST_MAIN(TestE2EIfaces)
#include "tst_e2e_ifaces.moc"
