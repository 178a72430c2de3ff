// Datagrams from the LAN through the engine: the UDP link, the search and the
// device list it keeps, over the fake endpoint (no socket is opened).
//
// Input: groups of
//   sel    bit 0 port (0: controller 1901, 1: module 48899)
//          bits 1-2 search step first (0 none, 1 start, 2 collecting ends, 3 next read)
//          bits 3-5 peer (0-4 fixed, 5-7 derived from hi/lo)
//          bits 6-7 form (0 raw, 1 announcement, 2 parameter record, 3 module reply)
//   count  the datagram goes count+1 times, a derived peer counting up each time
//   hi lo  derived peer 10.66.hi.lo; the top two bits of hi also choose the
//          interface it came in on (none, eth0, eth1, a long odd name)
//   len    then len bytes of body
// Properties: no crash, leak or undefined behaviour; the list never holds
// more than MaxDevListCount entries, nor a search more announcements; every
// listed entry has its own id and an address, and names only an interface
// that a datagram came in on.

#include "FuzzSupport.h"

#include "FakeSockets.h"

#include "DeviceList.h"
#include "DeviceListUpdater.h"
#include "DeviceUdpLink.h"
#include "Discovery.h"
#include "protocol/udpframes.h"
#include "protocol/DeviceParamRecord.h"
#include "settings/DeviceListEntry.h"

#include <QHostAddress>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

namespace {

QHostAddress peerOf(int choice, quint16 derived)
{
    switch (choice) {
    case 0: return QHostAddress(QStringLiteral("10.66.0.11"));
    case 1: return QHostAddress(QStringLiteral("10.66.0.12"));
    case 2: return QHostAddress(QStringLiteral("::ffff:10.66.0.11")); // same device, mapped form
    case 3: return QHostAddress(QStringLiteral("127.0.0.1"));         // the tool's own: dropped
    case 4: return QHostAddress(QStringLiteral("fe80::1"));
    default: return QHostAddress(quint32(0x0A420000u | derived));
    }
}

const QStringList InterfaceNames{QString(), QStringLiteral("eth0"), QStringLiteral("eth1"),
                                  QStringLiteral("enx00e04c68 \u00e9\u7f51")};

Bytes4 wireOrder(const QHostAddress &peer)
{
    const quint32 v4 = peer.toIPv4Address();
    return Bytes4{quint8(v4 >> 24), quint8(v4 >> 16), quint8(v4 >> 8), quint8(v4)};
}

QByteArray datagramOf(int form, const QByteArray &body, const QHostAddress &peer, int repeat)
{
    switch (form) {
    case 1: {
        // The announcement of the peer itself, MAC from the body and the repeat.
        Bytes6 mac{};
        for (int i = 0; i < 6 && i < body.size(); ++i)
            mac[i] = quint8(body.at(i));
        mac[4] ^= quint8(repeat >> 8);
        mac[5] ^= quint8(repeat);
        QByteArray a = buildAnnounce(wireOrder(peer), mac);
        // Bytes past the MAC from the body too.
        for (int i = 6; i < body.size() && AnnounceMACOffset + i < a.size(); ++i)
            a[AnnounceMACOffset + i] = body.at(i);
        return a;
    }
    case 2: {
        QByteArray r(DeviceParamRecord::Size, '\0');
        for (int i = 0; i < body.size() && i < r.size(); ++i)
            r[i] = body.at(i);
        return r;
    }
    case 3: {
        // address,MAC,name as a module answers the keyword.
        QByteArray text = peer.toString().toLatin1() + ',';
        text += body.left(6).toHex().toUpper() + ',';
        text += body.mid(6);
        return text;
    }
    default:
        return body;
    }
}

// An id that two entries share, if any. Ids counting up in list order
// prove there is none without a set (the list appends), so the set is made
// only for a list that does not.
std::optional<quint64> sharedId(const DeviceList &devices)
{
    bool ascending = true;
    for (int i = 1; ascending && i < devices.count(); ++i)
        ascending = devices.at(i - 1).id < devices.at(i).id;
    if (ascending)
        return std::nullopt;
    QSet<quint64> ids;
    for (int i = 0; i < devices.count(); ++i) {
        if (ids.contains(devices.at(i).id))
            return devices.at(i).id;
        ids.insert(devices.at(i).id);
    }
    return std::nullopt;
}

void checkList(const DeviceList &devices)
{
    for (int i = 0; i < devices.count(); ++i) {
        const DeviceRecord &r = devices.at(i);
        Require(r.id != 0, "every entry has an id");
        Require(!r.addressText().isEmpty(), "every entry has an address", QString::number(i));
        Require(!r.interfaceName || (!r.interfaceName->isEmpty() && InterfaceNames.contains(*r.interfaceName)),
                "an entry names an interface a datagram came in on", r.interfaceName.value_or(QString()));
    }
    const std::optional<quint64> shared = sharedId(devices);
    Require(!shared, "ids are unique", QString::number(shared.value_or(0)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    EnsureCoreApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);

    auto endpoint = std::make_unique<FakeUdpEndpoint>();
    FakeUdpEndpoint *udp = endpoint.get();
    DeviceList devices;
    devices.setDefaultLogin(LogRecord::withCredentials(QStringLiteral("admin"), QStringLiteral("tesvo")));
    DeviceUdpLink link(std::move(endpoint));
    Discovery search(link);
    search.setReadLogin(LogRecord::withCredentials(QStringLiteral("admin"), QStringLiteral("tesvo")));
    DeviceListUpdater updater(search, devices);
    Require(search.open(), "the fake endpoint opens");

    // An added entry is the last one and the list stays within its limit.
    QObject::connect(&devices, &DeviceList::added, [&](int index) {
        Require(index == devices.count() - 1, "an entry is added at the end");
        Require(devices.count() <= MaxDevListCount, "the list keeps its limit",
                QString::number(devices.count()));
    });
    QObject::connect(&updater, &DeviceListUpdater::recordApplied, [&](int index, const DeviceParamRecord &) {
        Require(devices.isValidIndex(index), "a record is applied to a listed entry", QString::number(index));
    });

    // Enough datagrams to pass every limit, few enough to stay fast.
    int budget = MaxDevListCount + MaxDevListCount / 4;
    while (!in.atEnd() && budget > 0) {
        const quint8 sel = in.byte();
        const int count = qMin(in.byte() + 1, budget);
        budget -= count;
        const quint16 derived = in.word();
        const QByteArray body = in.take(in.byte());

        switch ((sel >> 1) & 3) {
        case 1: search.startSearch(); break;
        case 2: search.collectingEnded(); break;
        case 3: search.readNext(); break;
        default: break;
        }
        const quint16 port = (sel & 1) ? ModulePort : ParamPort;
        const int peerChoice = (sel >> 3) & 7;
        const int form = sel >> 6;
        const QString &interfaceName = InterfaceNames.at(derived >> 14);
        for (int r = 0; r < count; ++r) {
            const QHostAddress peer = peerOf(peerChoice, quint16(derived + r));
            udp->Inject(datagramOf(form, body, peer, r), peer, port, interfaceName);
            Require(devices.count() <= MaxDevListCount, "the list keeps its limit",
                    QString::number(devices.count()));
            Require(search.announcements().size() <= MaxDevListCount, "a search keeps its limit",
                    QString::number(search.announcements().size()));
        }
        checkList(devices);
    }
    checkList(devices);
    return 0;
}
