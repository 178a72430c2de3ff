#include "Discovery.h"

#include "DeviceUdpLink.h"
#include "protocol/udpframes.h"

namespace {

// The four bytes whose dotted text (as IPToStr writes it) is exactly text.
bool dottedBytes(const QString &text, quint8 *bytes)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const QString &p = parts.at(i);
        if (p.isEmpty() || p.size() > 3 || (p.size() > 1 && p.at(0) == QLatin1Char('0')))
            return false;
        int v = 0;
        for (QChar c : p) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            v = v * 10 + (c.unicode() - '0');
        }
        if (v > 255)
            return false;
        bytes[i] = quint8(v);
    }
    return true;
}

} // namespace

Discovery::Discovery(DeviceUdpLink &link, QObject *parent) : QObject(parent), FLink(link)
{
    qRegisterMetaType<std::optional<TBuf6>>();
    qRegisterMetaType<std::optional<QString>>();
    qRegisterMetaType<TUDP_Dev_Param_Recd>();
    // The phases are counted in milliseconds.
    // The names the main window's timers have always had.
    FCollectTimer.setObjectName(QStringLiteral("tmr_UDP_Srch"));
    FReadTimer.setObjectName(QStringLiteral("tmr_UDP_SrchLoop"));
    FCollectTimer.setInterval(CollectMs);
    FCollectTimer.setTimerType(Qt::PreciseTimer);
    FReadTimer.setInterval(ReadIntervalMs);
    FReadTimer.setTimerType(Qt::PreciseTimer);
    connect(&FCollectTimer, &QTimer::timeout, this, &Discovery::collectingEnded);
    connect(&FReadTimer, &QTimer::timeout, this, &Discovery::readNext);
    connect(&FLink, &DeviceUdpLink::controllerDatagram, this, &Discovery::onControllerDatagram);
    connect(&FLink, &DeviceUdpLink::moduleDatagram, this, &Discovery::onModuleDatagram);
    connect(&FLink, &DeviceUdpLink::timedOut, this, &Discovery::onTimedOut);
    connect(&FLink, &DeviceUdpLink::backlogPassed, this, [this] { FBeforeFrame = false; });
}

bool Discovery::open()
{
    clearAnnouncements();
    return FLink.open();
}

bool Discovery::startSearch()
{
    emit searchStarting();
    clearAnnouncements();
    FBacklogWaitedMs = 0;
    FBeforeFrame = FLink.markBacklog();
    FCollectTimer.start(FCollectMs);
    FLink.refreshLocalAddresses();
    if (!FLink.send(QString::fromLatin1(BroadcastAddress), ParamPort, SearchFrame()))
        return false;
    FLink.sendQuietly(QString::fromLatin1(BroadcastAddress), ModulePort, QByteArray(ModuleKeyword));
    setSearching(true);
    return true;
}

void Discovery::stop()
{
    FCollectTimer.stop();
    FReadTimer.stop();
    if (FSearching)
        setSearching(false);
}

bool Discovery::waitForBacklog()
{
    if (FBacklogWaitedMs >= MaxBacklogWaitMs || !FLink.hasBacklog())
        return false;
    FBacklogWaitedMs += ReadIntervalMs;
    return true;
}

void Discovery::collectingEnded()
{
    // Nothing yet, but answers may wait behind other datagrams.
    if (FAnnouncements.isEmpty() && waitForBacklog()) {
        FCollectTimer.start(ReadIntervalMs);
        return;
    }
    FReadIndex = 0;
    if (!FAnnouncements.isEmpty()) {
        FReadTimer.start();
    } else {
        emit nothingFound();
        setSearching(false);
    }
    FCollectTimer.stop();
}

void Discovery::readNext()
{
    // Announcements that arrive while the loop runs are read in it too.
    if (FReadIndex < FAnnouncements.size()) {
        if (!FLink.sendParamFrame(UdpCmdReadParam, AnnounceMAC(FAnnouncements.at(FReadIndex)), FReadLogin.UsrName,
                                  FReadLogin.Password)) {
            FReadTimer.stop();
            setSearching(false);
            emit readFailed(FLink.errorString());
            return;
        }
        ++FReadIndex;
    } else if (!waitForBacklog()) {
        setSearching(false);
        FReadTimer.stop();
    }
}

void Discovery::onTimedOut()
{
    // The loop goes on; the search counts as ended for the button.
    setSearching(false);
}

void Discovery::setSearching(bool searching)
{
    FSearching = searching;
    emit searchingChanged(searching);
}

namespace {

quint32 addressKey(const quint8 *ip)
{
    return quint32(ip[0]) << 24 | quint32(ip[1]) << 16 | quint32(ip[2]) << 8 | ip[3];
}

} // namespace

void Discovery::clearAnnouncements()
{
    FAnnouncements.clear();
    FFirstAnnouncementByAddress.clear();
}

void Discovery::keepAnnouncement(const QByteArray &bytes)
{
    FAnnouncements.append(bytes);
    if (bytes.size() >= AnnounceIPOffset + 4) {
        const auto *ip = reinterpret_cast<const quint8 *>(bytes.constData() + AnnounceIPOffset);
        const quint32 key = addressKey(ip);
        if (!FFirstAnnouncementByAddress.contains(key))
            FFirstAnnouncementByAddress.insert(key, int(FAnnouncements.size()) - 1);
    }
}

int Discovery::announcementIndexByAddress(const QString &address) const
{
    // Every record of a search looks its address up here: by the address
    // bytes, not by writing each announcement's address as text.
    quint8 ip[4];
    if (dottedBytes(address, ip))
        return FFirstAnnouncementByAddress.value(addressKey(ip), -1);
    for (int i = 0; i < FAnnouncements.size(); ++i) {
        if (AnnounceIP(FAnnouncements.at(i)) == address)
            return i;
    }
    return -1;
}

std::optional<TBuf6> Discovery::announcedMac(const QString &address) const
{
    const int i = announcementIndexByAddress(address);
    if (i < 0)
        return std::nullopt;
    return AnnounceMAC(FAnnouncements.at(i));
}

std::optional<TBuf6> Discovery::announcedMac(const QString &address, const TBuf6 &recordMac) const
{
    // Two devices that announced one address: the record's own MAC tells
    // which announcement is its.
    const std::optional<TBuf6> first = announcedMac(address);
    if (!first || *first == recordMac || !MACIsSet(recordMac))
        return first;
    for (const QByteArray &a : FAnnouncements) {
        if (AnnounceMAC(a) == recordMac && AnnounceIP(a) == address)
            return recordMac;
    }
    return first;
}

void Discovery::onControllerDatagram(const QByteArray &bytes, const QString &peer, const QString &interfaceName)
{
    const TUdpReply reply = ClassifyUdpReply(bytes);
    switch (reply.kind) {
    case TUdpReply::CheckErr:
        emit statusReply(Status::CheckError, reply.code, peer);
        break;
    case TUdpReply::Ack:
        emit statusReply(Status::Ack, 0, peer);
        break;
    case TUdpReply::OtherErr:
        emit statusReply(Status::OtherError, 0, peer);
        break;
    case TUdpReply::PswdErr:
        emit passwordRejected(peer, announcedMac(peer), interfaceName);
        break;
    case TUdpReply::Announce:
        if (!FBeforeFrame && FAnnouncements.size() < MaxAnnouncements) {
            keepAnnouncement(bytes);
            emit announcementReceived(int(FAnnouncements.size()) - 1);
        }
        break;
    case TUdpReply::ParamRecord:
        if (const auto record = TUDP_Dev_Param_Recd::fromBytes(bytes))
            emit recordReceived(peer, *record, announcedMac(peer, record->ucUserMAC).value_or(TBuf6{}), interfaceName);
        break;
    case TUdpReply::Ignored:
        break;
    }
}

void Discovery::onModuleDatagram(const QByteArray &bytes, const QString &peer, const QString &interfaceName)
{
    if (!FSearching || FBeforeFrame || !IsModuleReplyText(bytes))
        return;
    // Item 0 (the module's own idea of its address) is not used.
    const QStringList items = CommaTextSplit(QString::fromLatin1(bytes));
    std::optional<QString> name;
    std::optional<TBuf6> mac;
    if (items.size() >= 3) {
        name = items.at(2);
        try {
            mac = StrToMAC(items.at(1));
        } catch (const EConvertError &) {
            // The tile keeps the name; it shows no MAC.
        }
    }
    emit moduleFound(peer, name, mac, interfaceName);
}
