// Handling one datagram of the UDP endpoint, from its signal through the
// window's receive handler, averaged over many datagrams. The list holds 250
// tiles read from records; the fake endpoint delivers (nothing is bound or
// sent). Figures:
//   record           287-byte record updating an existing tile, round robin
//   record/view      the same for the tiles in view only (their labels are
//                    made and laid out again)
//   record+panel     the same while the TCP client is connected, so each
//                    record also fills the basic-settings panel
//   mixed            record, acknowledgement, checksum error, password error
//                    for a known tile, module reply outside a search, in turn
// Usage: bench_datagram [datagrams] [tiles]
#include "TestSettings.h"
#include "FakeServices.h"

#include "devices/DeviceListView.h"
#include "session/ProgramTexts.h"
#include "protocol/udpframes.h"
#include "protocol/DeviceParamRecord.h"
#include "mainwindow/MainWindow.h"
#include "widgets/Controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

QString address(int i)
{
    return QStringLiteral("10.66.%1.%2").arg(i / 200).arg(i % 200 + 11);
}

Bytes6 mac(int i)
{
    return Bytes6{0xD8, 0xB0, 0x4C, 0x00, quint8(i >> 8), quint8(i)};
}

QByteArray record(int i, int round)
{
    DeviceParamRecord r;
    strToFixedBuf(r.ucModName, QStringLiteral("Ctl %1 r%2").arg(i).arg(round % 7));
    r.usLocationURLPort = Bytes2{0x40, 0x1F};
    r.usHTTPServerPort = Bytes2{80, 0};
    r.uiId = Bytes2{quint8(i), quint8(i >> 8)};
    r.ulStaticIP = Bytes4{quint8(i % 200 + 11), 0, 66, 10};
    r.ulGatewayIP = Bytes4{1, 0, 66, 10};
    r.ulSubnetMask = Bytes4{0, 255, 255, 255};
    r.ucUserMAC = mac(i);
    r.ucFlags = 0x80;
    strToFixedBuf(r.username, QStringLiteral("admin"));
    strToFixedBuf(r.password, QStringLiteral("tesvo"));
    r.outputMax = quint8(4 + round % 3);
    r.inputMax = 4;
    r.pwmMax = 2;
    return r.toBytes();
}

double run(FakeUdpEndpoint &udp, const QList<QByteArray> &data, const QList<QHostAddress> &peers,
           const QList<quint16> &ports)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < data.size(); ++i)
        udp.Inject(data.at(i), peers.at(i), ports.at(i));
    return double(t.nsecsElapsed()) / data.size();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int tiles = argc > 2 ? std::max(1, std::atoi(argv[2])) : 250;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    installFontSubstitutes();
    OpenTestSettings(dir.path());
    FakeServices services;
    auto w = std::make_unique<MainWindow>(testSession(), services);
    w->show();
    QCoreApplication::processEvents();
    FakeUdpEndpoint &udp = *services.Udp;

    // A finished search: every device announced and read once.
    for (int i = 0; i < tiles; ++i) {
        const QStringList parts = address(i).split(QLatin1Char('.'));
        udp.Inject(buildAnnounce(Bytes4{quint8(parts[0].toUInt()), quint8(parts[1].toUInt()),
                                       quint8(parts[2].toUInt()), quint8(parts[3].toUInt())},
                                 mac(i)),
                   QHostAddress(address(i)), ParamPort);
        udp.Inject(record(i, 0), QHostAddress(address(i)), ParamPort);
    }
    if (w->deviceSide()->list()->count() != tiles) {
        std::fprintf(stderr, "%d tiles, expected %d\n", w->deviceSide()->list()->count(), tiles);
        return 1;
    }

    QList<QHostAddress> peers;
    QList<quint16> ports;
    QList<QByteArray> records;
    for (int n = 0; n < count; ++n) {
        const int i = (n * 37) % tiles;
        records << record(i, n + 1);
        peers << QHostAddress(address(i));
        ports << ParamPort;
    }
    const double recordNs = run(udp, records, peers, ports);
    QCoreApplication::processEvents();

    // Only the first four tiles, the ones in view, whose labels are made.
    QList<QByteArray> inView;
    QList<QHostAddress> inViewPeers;
    for (int n = 0; n < count; ++n) {
        const int i = n % std::min(4, tiles);
        inView << record(i, n + 1);
        inViewPeers << QHostAddress(address(i));
    }
    const double inViewNs = run(udp, inView, inViewPeers, ports);
    QCoreApplication::processEvents();

    services.Tcp->open();
    services.Tcp->AcceptConnection();
    services.Tcp->Sent.clear();
    const double panelNs = run(udp, records, peers, ports);
    QCoreApplication::processEvents();
    w->engine().ioSession().close();

    QList<QByteArray> mixed;
    QList<QHostAddress> mixedPeers;
    QList<quint16> mixedPorts;
    const QByteArray module = QByteArrayLiteral("10.66.9.9,ACCF23000099,Lamp");
    for (int n = 0; n < count; ++n) {
        const int i = (n * 37) % tiles;
        switch (n % 5) {
        case 0: mixed << record(i, n); mixedPorts << ParamPort; break;
        case 1: mixed << QByteArray::fromHex("FF01054B"); mixedPorts << ParamPort; break;
        case 2: mixed << QByteArray::fromHex("4512"); mixedPorts << ParamPort; break;
        case 3: mixed << QByteArray::fromHex("FF010350"); mixedPorts << ParamPort; break;
        default: mixed << module; mixedPorts << ModulePort; break;
        }
        mixedPeers << QHostAddress(address(i));
    }
    const double mixedNs = run(udp, mixed, mixedPeers, mixedPorts);
    QCoreApplication::processEvents();

    std::printf("datagram handling, %d tiles, %d datagrams each\n", tiles, count);
    std::printf("record        %8.2f us per datagram\n", recordNs / 1000);
    std::printf("record/view   %8.2f us per datagram\n", inViewNs / 1000);
    std::printf("record+panel  %8.2f us per datagram\n", panelNs / 1000);
    std::printf("mixed         %8.2f us per datagram\n", mixedNs / 1000);
    if (w->deviceSide()->list()->count() != tiles)
        std::fprintf(stderr, "note: the list changed to %d tiles\n", w->deviceSide()->list()->count());

    w.reset();
    CloseTestSettings();
    return 0;
}
