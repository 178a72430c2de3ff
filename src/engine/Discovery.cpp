/*
 * Runs a search in two timed phases and turns datagrams from the link into typed signals.
 * startSearch() broadcasts and collects announcements; collectingEnded() then starts the loop in
 * which readNext() asks one announced device per tick for its parameters. Announcements and module
 * replies that were already waiting when the search began are dropped until backlogPassed. The
 * announcements stay after the search, since onControllerDatagram() looks up in them the MAC for a
 * record or a refused password.
 */
#include "Discovery.h"

#include "DeviceUdpLink.h"
#include "protocol/udpframes.h"

namespace {

// The four bytes whose dotted text (as ipToStr writes it) is exactly text.
bool dottedBytes(const QString &text, quint8 *bytes)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const QString &p = parts.at(i);
        // A leading zero is refused because ipToStr would not write it: "05" fails, "5" and "0"
        // pass. Three digits at most keep v below 1000, so it cannot overflow.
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

Discovery::Discovery(DeviceUdpLink &link, QObject *parent) : QObject(parent), m_link(link)
{
    qRegisterMetaType<std::optional<Bytes6>>();
    qRegisterMetaType<std::optional<QString>>();
    qRegisterMetaType<DeviceParamRecord>();
    // The phases are counted in milliseconds.
    // The names the main window's timers have always had.
    m_collectTimer.setObjectName(QStringLiteral("tmr_UDP_Srch"));
    m_readTimer.setObjectName(QStringLiteral("tmr_UDP_SrchLoop"));
    m_collectTimer.setInterval(CollectMs);
    m_collectTimer.setTimerType(Qt::PreciseTimer);
    m_readTimer.setInterval(ReadIntervalMs);
    m_readTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_collectTimer, &QTimer::timeout, this, &Discovery::collectingEnded);
    connect(&m_readTimer, &QTimer::timeout, this, &Discovery::readNext);
    connect(&m_link, &DeviceUdpLink::controllerDatagram, this, &Discovery::onControllerDatagram);
    connect(&m_link, &DeviceUdpLink::moduleDatagram, this, &Discovery::onModuleDatagram);
    connect(&m_link, &DeviceUdpLink::timedOut, this, &Discovery::onTimedOut);
    connect(&m_link, &DeviceUdpLink::backlogPassed, this, [this] { m_beforeFrame = false; });
}

bool Discovery::open()
{
    clearAnnouncements();
    return m_link.open();
}

bool Discovery::startSearch()
{
    // Goes out before any frame, so the device list is emptied before answers can fill it.
    emit searchStarting();
    clearAnnouncements();
    m_backlogWaitedMs = 0;
    // Marked before the send, or answers to this search could count as backlog and be dropped.
    m_beforeFrame = m_link.markBacklog();
    m_collectTimer.start(m_collectMs);
    m_link.refreshLocalAddresses();
    if (!m_link.send(QString::fromLatin1(BroadcastAddress), ParamPort, searchFrame()))
        return false;
    m_link.sendQuietly(QString::fromLatin1(BroadcastAddress), ModulePort, QByteArray(ModuleKeyword));
    setSearching(true);
    return true;
}

void Discovery::stop()
{
    m_collectTimer.stop();
    m_readTimer.stop();
    if (m_searching)
        setSearching(false);
}

bool Discovery::waitForBacklog()
{
    // Both phases draw on one waiting budget, reset by startSearch(). A call that returns true
    // adds ReadIntervalMs, because the caller looks again one such interval later.
    if (m_backlogWaitedMs >= MaxBacklogWaitMs || !m_link.hasBacklog())
        return false;
    m_backlogWaitedMs += ReadIntervalMs;
    return true;
}

void Discovery::collectingEnded()
{
    // Nothing yet, but answers may wait behind other datagrams.
    if (m_announcements.isEmpty() && waitForBacklog()) {
        // start() with a value also changes the timer's interval, which is why startSearch()
        // passes m_collectMs again.
        m_collectTimer.start(ReadIntervalMs);
        return;
    }
    m_readIndex = 0;
    if (!m_announcements.isEmpty()) {
        m_readTimer.start();
    } else {
        emit nothingFound();
        setSearching(false);
    }
    m_collectTimer.stop();
}

void Discovery::readNext()
{
    // Announcements that arrive while the loop runs are read in it too.
    if (m_readIndex < m_announcements.size()) {
        // With three announcements, ticks one to three send and the fourth, finding none left,
        // ends the search unless backlog remains. A failed send gives up the rest.
        if (!m_link.sendParamFrame(UdpCmdReadParam, announceMac(m_announcements.at(m_readIndex)), m_readLogin.usrName,
                                  m_readLogin.password)) {
            m_readTimer.stop();
            setSearching(false);
            emit readFailed(m_link.errorString());
            return;
        }
        ++m_readIndex;
    } else if (!waitForBacklog()) {
        setSearching(false);
        m_readTimer.stop();
    }
}

// Clearing m_searching also shuts out later module replies, while announcements are still kept and
// read.
void Discovery::onTimedOut()
{
    // The loop goes on; the search counts as ended for the button.
    setSearching(false);
}

void Discovery::setSearching(bool searching)
{
    m_searching = searching;
    // Sent even when the value is unchanged: after a time-out the end of the loop reports false
    // again.
    emit searchingChanged(searching);
}

namespace {

quint32 addressKey(const quint8 *ip)
{
    // Bytes 10, 0, 0, 5 give 0x0A000005. The casts come before the shifts because a quint8 is
    // promoted to int, where 128 shifted by 24 would not fit.
    return quint32(ip[0]) << 24 | quint32(ip[1]) << 16 | quint32(ip[2]) << 8 | ip[3];
}

} // namespace

void Discovery::clearAnnouncements()
{
    m_announcements.clear();
    m_firstAnnouncementByAddress.clear();
}

void Discovery::keepAnnouncement(const QByteArray &bytes)
{
    m_announcements.append(bytes);
    // A shorter announcement holds no whole address: it stays in the list to be read, but gets no
    // place in the hash.
    if (bytes.size() >= AnnounceIPOffset + 4) {
        const auto *ip = reinterpret_cast<const quint8 *>(bytes.constData() + AnnounceIPOffset);
        const quint32 key = addressKey(ip);
        // The first announcement of an address keeps its place; later ones are found by MAC in the
        // second announcedMac().
        if (!m_firstAnnouncementByAddress.contains(key))
            m_firstAnnouncementByAddress.insert(key, int(m_announcements.size()) - 1);
    }
}

int Discovery::announcementIndexByAddress(const QString &address) const
{
    // Every record of a search looks its address up here: by the address
    // bytes, not by writing each announcement's address as text.
    quint8 ip[4];
    if (dottedBytes(address, ip))
        return m_firstAnnouncementByAddress.value(addressKey(ip), -1);
    for (int i = 0; i < m_announcements.size(); ++i) {
        if (announceIp(m_announcements.at(i)) == address)
            return i;
    }
    return -1;
}

std::optional<Bytes6> Discovery::announcedMac(const QString &address) const
{
    const int i = announcementIndexByAddress(address);
    if (i < 0)
        return std::nullopt;
    return announceMac(m_announcements.at(i));
}

std::optional<Bytes6> Discovery::announcedMac(const QString &address, const Bytes6 &recordMac) const
{
    // Two devices that announced one address: the record's own MAC tells
    // which announcement is its.
    const std::optional<Bytes6> first = announcedMac(address);
    // If MACs X and Y announced this address in that order, a record with Y goes on to the loop
    // and gets Y. A record with an unannounced Z falls back to X, and an all-zero MAC gets X at
    // once.
    if (!first || *first == recordMac || !macIsSet(recordMac))
        return first;
    for (const QByteArray &a : m_announcements) {
        if (announceMac(a) == recordMac && announceIp(a) == address)
            return recordMac;
    }
    return first;
}

void Discovery::onControllerDatagram(const QByteArray &bytes, const QString &peer, const QString &interfaceName)
{
    const UdpReply reply = classifyUdpReply(bytes);
    switch (reply.kind) {
    case UdpReply::CheckErr:
        emit statusReply(Status::CheckError, reply.code, peer);
        break;
    case UdpReply::Ack:
        emit statusReply(Status::Ack, 0, peer);
        break;
    case UdpReply::OtherErr:
        emit statusReply(Status::OtherError, 0, peer);
        break;
    case UdpReply::PswdErr:
        // Without an announcement the MAC is unset, and DeviceListUpdater then adds no entry for
        // an unknown peer.
        emit passwordRejected(peer, announcedMac(peer), interfaceName);
        break;
    case UdpReply::Announce:
        if (!m_beforeFrame && m_announcements.size() < MaxAnnouncements) {
            keepAnnouncement(bytes);
            emit announcementReceived(int(m_announcements.size()) - 1);
        }
        break;
    case UdpReply::ParamRecord:
        // A peer that announced nothing is passed on with a zero MAC, on which applyParameters()
        // keeps the MAC it has. Bytes that form no record are dropped.
        if (const auto record = DeviceParamRecord::fromBytes(bytes))
            emit recordReceived(peer, *record, announcedMac(peer, record->ucUserMAC).value_or(Bytes6{}), interfaceName);
        break;
    case UdpReply::Ignored:
        break;
    }
}

void Discovery::onModuleDatagram(const QByteArray &bytes, const QString &peer, const QString &interfaceName)
{
    if (!m_searching || m_beforeFrame || !isModuleReplyText(bytes))
        return;
    // Item 0 (the module's own idea of its address) is not used.
    const QStringList items = commaTextSplit(QString::fromLatin1(bytes));
    std::optional<QString> name;
    std::optional<Bytes6> mac;
    // With fewer than three items both stay unset, even if item 1 is there, and moduleFound still
    // reports the address.
    if (items.size() >= 3) {
        name = items.at(2);
        try {
            mac = strToMac(items.at(1));
        } catch (const ConvertError &) {
            // The tile keeps the name; it shows no MAC.
        }
    }
    emit moduleFound(peer, name, mac, interfaceName);
}
