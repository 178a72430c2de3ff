/*
 * Turns the engine's search and record reads into the locator's own signals, with MACs as hex
 * text. The search and the reader of single devices share one UDP link, so both go out through the
 * same endpoint. Results arrive later as signals; a failed open() or search() returns false with
 * the link's error text.
 */
#include "DeviceLocator.h"

#include "DeviceConfig.h"
#include "DeviceUdpLink.h"
#include "Discovery.h"
#include "UdpEndpoint.h"
#include "protocol/udpframes.h"

// Both helpers hold a reference to the link, so it is built first and, being declared first,
// destroyed last.
DeviceLocator::DeviceLocator(std::unique_ptr<UdpEndpoint> endpoint, QObject *parent)
    : QObject(parent), m_link(std::make_unique<DeviceUdpLink>(std::move(endpoint))),
      m_discovery(std::make_unique<Discovery>(*m_link)), m_config(std::make_unique<DeviceConfig>(*m_link))
{
    connect(m_discovery.get(), &Discovery::announcementReceived, this, [this](int index) {
        const QByteArray &a = m_discovery->announcements().at(index);
        emit found(macHex(announceMac(a)), announceIp(a));
    });
    connect(m_discovery.get(), &Discovery::recordReceived, this,
            [this](const QString &peer, const DeviceParamRecord &record, const Bytes6 &announced, const QString &) {
                // An all-zero announced MAC means none is known for this reply, so the record's
                // own MAC identifies the device.
                const Bytes6 mac = announced == Bytes6{} ? record.ucUserMAC : announced;
                emit recordRead(macHex(mac), peer, record);
            });
    connect(m_discovery.get(), &Discovery::passwordRejected, this,
            [this](const QString &peer) { emit passwordRejected(peer); });
    // Only the end of a search is passed on; the change to searching is dropped.
    connect(m_discovery.get(), &Discovery::searchingChanged, this, [this](bool searching) {
        if (!searching)
            emit searchFinished();
    });
    connect(m_link.get(), &DeviceUdpLink::bytesSent, this, &DeviceLocator::bytesSent);
}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
DeviceLocator::~DeviceLocator() = default;

bool DeviceLocator::open(QString *error)
{
    if (m_discovery->open())
        return true;
    if (error)
        *error = m_link->errorString();
    return false;
}

void DeviceLocator::setDefaultLogin(const LogRecord &login)
{
    m_discovery->setReadLogin(login);
}

bool DeviceLocator::search(QString *error)
{
    if (m_discovery->startSearch())
        return true;
    if (error)
        *error = m_link->errorString();
    return false;
}

bool DeviceLocator::isSearching() const
{
    return m_discovery->isSearching();
}

bool DeviceLocator::readRecord(const QString &mac, const LogRecord &login)
{
    Bytes6 bytes{};
    const QByteArray raw = QByteArray::fromHex(mac.toLatin1());
    // Digits beyond six bytes are ignored and missing bytes stay zero.
    for (int i = 0; i < 6 && i < raw.size(); ++i)
        bytes[i] = quint8(raw.at(i));
    return m_config->readParameters(bytes, login);
}

QString DeviceLocator::macHex(const Bytes6 &mac)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(mac.data()), int(mac.size())).toHex());
}
