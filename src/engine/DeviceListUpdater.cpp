#include "DeviceListUpdater.h"

#include "DeviceList.h"
#include "Discovery.h"

namespace {

// An interface the system did not name stays unknown.
std::optional<QString> knownInterface(const QString &name)
{
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

} // namespace

DeviceListUpdater::DeviceListUpdater(Discovery &search, DeviceList &devices, QObject *parent)
    : QObject(parent), m_devices(devices)
{
    // Remote devices and the saved list go too; the search finds anew.
    connect(&search, &Discovery::searchStarting, this, [this] { m_devices.clear(); });
    connect(&search, &Discovery::recordReceived, this, &DeviceListUpdater::onRecord);
    connect(&search, &Discovery::passwordRejected, this, &DeviceListUpdater::onPasswordRejected);
    connect(&search, &Discovery::moduleFound, this, &DeviceListUpdater::onModule);
}

void DeviceListUpdater::onRecord(const QString &peer, const DeviceParamRecord &record, const Bytes6 &announcedMac,
                                 const QString &interfaceName)
{
    // A record finds its device by the address it came from and, when two
    // devices share the address, by its MAC.
    int index = m_devices.indexOfDevice(peer, announcedMac);
    if (index < 0)
        index = m_devices.add(m_devices.newRecord());
    if (index < 0)
        return; // the list is full; it said so
    m_devices.update(index, [&](DeviceRecord &r) {
        r.applyParameters(record, peer, announcedMac);
        r.interfaceName = knownInterface(interfaceName);
        r.login.isLog = true;
    });
    emit onlineCountReported(m_devices.count());
    emit recordApplied(index, record);
}

void DeviceListUpdater::onPasswordRejected(const QString &peer, const std::optional<Bytes6> &announcedMac,
                                           const QString &interfaceName)
{
    if (const int index = m_devices.indexOfAddress(peer); index >= 0) {
        m_devices.update(index, [](DeviceRecord &r) { r.login.isLog = false; });
        const quint64 id = m_devices.at(index).id;
        emit loginRefused(index);
        // The listener may have changed the list.
        const int now = m_devices.indexOfId(id);
        m_devices.update(now, [](DeviceRecord &r) { r.link = DeviceRecord::Link::LoginFailed; });
    } else if (announcedMac) {
        // Announced in this search but not read: listed, to log in to.
        DeviceRecord r = m_devices.newRecord();
        r.mac = *announcedMac;
        r.address = peer;
        r.interfaceName = knownInterface(interfaceName);
        r.link = DeviceRecord::Link::LoginFailed;
        m_devices.add(std::move(r)); // a full list says so itself
    }
}

void DeviceListUpdater::onModule(const QString &peer, const std::optional<QString> &name,
                                 const std::optional<Bytes6> &mac, const QString &interfaceName)
{
    // A reply cut short keeps what it had: the address, then the name; only
    // a whole reply counts.
    DeviceRecord r = m_devices.newRecord();
    r.remote = true;
    r.address = peer;
    r.interfaceName = knownInterface(interfaceName);
    r.name = name;
    if (name)
        r.mac = mac;
    // One tile an address: a module that answers again (through a second
    // network card, or a flood of forged replies) must not fill the list.
    if (const int known = m_devices.indexOfRemote(peer); known >= 0) {
        m_devices.update(known, [&r](DeviceRecord &entry) {
            entry.name = r.name;
            entry.mac = r.mac;
            entry.interfaceName = r.interfaceName;
        });
    } else if (m_devices.add(std::move(r)) < 0) {
        return;
    }
    if (name && mac)
        emit onlineCountReported(m_devices.count());
}
