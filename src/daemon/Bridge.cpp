/*
 * Joins three event sources: the UDP search supplies addresses and names, each device's TCP link
 * supplies channel states, and the broker supplies commands. A device waits in m_devices until
 * both its MAC and its address are known, then gets a link; its first online report fixes the
 * channel counts, without which no config or state is published. Publishing is dropped while the
 * broker is away and made up for by a full round on connect. Topics announced are remembered in
 * the store, so that configs of lost channels and devices can be cleared later, also in another
 * run.
 */
#include "Bridge.h"

#include "DeviceLink.h"
#include "DeviceLocator.h"
#include "MqttClient.h"
#include "SecretFile.h"
#include "SocketFactory.h"
#include "TrafficLogLine.h"
#include "settings/SystemSettings.h"

#include <QSet>

namespace {

QByteArray onOff(bool on)
{
    return on ? QByteArrayLiteral("ON") : QByteArrayLiteral("OFF");
}

// As the traffic log writes them: password bytes of configuration frames as "**".
QString hexBytes(const QByteArray &bytes, int tag)
{
    return trafficHexText(bytes, tag).trimmed();
}

} // namespace

// Only wires objects together; start() sets them going. The configuration is copied, but the MQTT
// client and the socket factory are held by reference and must outlive the bridge. m_discovery is
// built from m_topics, so the header has to keep m_topics declared before it.
Bridge::Bridge(const DaemonConfig &config, MqttClient &mqtt, SocketFactory &sockets, QObject *parent)
    : QObject(parent), m_config(config), m_mqtt(mqtt), m_sockets(sockets),
      m_topics(config.mqtt.topicPrefix, config.mqtt.discoveryPrefix, config.mqtt.clientId), m_discovery(m_topics),
      m_store(config.stateFile)
{
    m_brokerTimer.setSingleShot(true);
    m_searchTimer.setSingleShot(true);
    connect(&m_brokerTimer, &QTimer::timeout, this, &Bridge::reconnectBroker);
    connect(&m_searchTimer, &QTimer::timeout, this, &Bridge::searchAgain);
    connect(&m_mqtt, &MqttClient::connected, this, &Bridge::onBrokerConnected);
    connect(&m_mqtt, &MqttClient::connectionLost, this, &Bridge::onBrokerLost);
    connect(&m_mqtt, &MqttClient::messageReceived, this, &Bridge::onMessage);
    connect(&m_mqtt, &MqttClient::logMessage, this, [this](const QString &text, bool error) {
        if (error)
            emit logLine(QStringLiteral("MQTT: %1").arg(text));
        else
            emit verboseLine(QStringLiteral("MQTT: %1").arg(text));
    });

    m_locator = std::make_unique<DeviceLocator>(sockets.createUdpEndpoint());
    const SystemSettings defaults;
    // The search tries the default login on whatever it finds. Devices with a login of their own
    // are asked again in onSearchFinished.
    m_locator->setDefaultLogin(LogRecord::withCredentials(defaults.defaultUserName, defaults.defaultPassword));
    connect(m_locator.get(), &DeviceLocator::found, this, &Bridge::onFound);
    connect(m_locator.get(), &DeviceLocator::recordRead, this, &Bridge::onRecord);
    connect(m_locator.get(), &DeviceLocator::searchFinished, this, &Bridge::onSearchFinished);
    connect(m_locator.get(), &DeviceLocator::passwordRejected, this, [this](const QString &address) {
        emit verboseLine(QStringLiteral("%1 refused the search's credentials").arg(address));
    });
    connect(m_locator.get(), &DeviceLocator::bytesSent, this, [this](const QByteArray &bytes, const QString &peer) {
        emit verboseLine(QStringLiteral("UDP > %1 %2").arg(peer, hexBytes(bytes, TagUDPSend)));
    });
}

Bridge::~Bridge()
{
    // The links report closing to a bridge that is going.
    for (auto &d : m_devices) {
        if (d->link)
            d->link->disconnect(this);
    }
}

// A device named "Hall" reads "Hall (MAC)", one without a name just its MAC, and before the MAC is
// known the configured address stands in.
QString Bridge::label(const Device &d) const
{
    const QString who = d.description.mac.isEmpty() ? d.settings.address : d.description.macText();
    return d.description.name.isEmpty() ? who : QStringLiteral("%1 (%2)").arg(d.description.name, who);
}

// The pointer stays valid while devices are added, because the vector holds unique_ptrs and
// nothing here removes an entry. Null when no device has that MAC.
Bridge::Device *Bridge::deviceByMac(const QString &mac)
{
    for (auto &d : m_devices) {
        if (d->description.mac == mac)
            return d.get();
    }
    return nullptr;
}

DeviceLink *Bridge::link(const QString &mac)
{
    for (auto &d : m_devices) {
        if (d->description.mac == mac)
            return d->link.get();
    }
    return nullptr;
}

DeviceLink *Bridge::configuredLink(int index)
{
    // The configured devices come first, in their order.
    if (index < 0 || index >= int(m_devices.size()) || !m_devices.at(index)->configured)
        return nullptr;
    return m_devices.at(index)->link.get();
}

int Bridge::onlineCount() const
{
    int n = 0;
    // A device without a link adds 0, one with a link adds its online flag as 0 or 1.
    for (const auto &d : m_devices)
        n += d->link && d->link->isOnline();
    return n;
}

// Takes a device from the configuration or from the search. With both MAC and address given its
// link starts at once, otherwise the entry waits for onFound to fill in the missing half.
void Bridge::addDevice(const DeviceSettings &settings, bool configured)
{
    auto d = std::make_unique<Device>();
    d->settings = settings;
    d->configured = configured;
    d->description.mac = settings.mac;
    d->description.name = settings.name;
    d->description.address = settings.address;
    const SystemSettings defaults;
    // The default password stays in use when the password file cannot be read: the device is still
    // added, with a log line. ownLogin is then set only if a username is configured.
    QString password = defaults.defaultPassword;
    if (!settings.passwordFile.isEmpty()) {
        QString error;
        if (const auto secret = SecretFile::read(settings.passwordFile, &error)) {
            password = *secret;
            d->ownLogin = true;
        } else {
            emit logLine(QStringLiteral("%1: cannot read the password file %2: %3")
                             .arg(label(*d), settings.passwordFile, error));
        }
        if (SecretFile::readableByOthers(settings.passwordFile))
            emit logLine(QStringLiteral("warning: others can read the password file %1").arg(settings.passwordFile));
    }
    if (!settings.username.isEmpty())
        d->ownLogin = true;
    d->login = LogRecord::withCredentials(settings.username.isEmpty() ? defaults.defaultUserName : settings.username,
                                          password);
    m_devices.push_back(std::move(d));
    // The reference is taken from the vector's entry because d is empty after the move. startLink
    // keeps a pointer to this Device, so it must be the stored one.
    Device &added = *m_devices.back();
    if (!added.description.mac.isEmpty() && !added.description.address.isEmpty())
        startLink(added);
}

// The order matters: the store is loaded before anything can be published, since announcements are
// compared with it, and the devices are added before needsSearch looks for entries without a link.
void Bridge::start()
{
    QString error;
    if (!m_store.load(&error))
        emit logLine(QStringLiteral("state file %1 unreadable (%2): starting without it").arg(m_store.path(), error));
    for (const DeviceSettings &s : m_config.devices)
        addDevice(s, true);
    m_locatorOpen = m_locator->open(&error);
    if (!m_locatorOpen)
        emit logLine(QStringLiteral("cannot open the search's UDP ports: %1; devices by address only").arg(error));
    // Without a search there is nothing to wait for, so the first broker connect may clear removed
    // devices right away.
    if (needsSearch())
        runSearch();
    else
        m_firstSearchDone = true;
    // The will travels in the connect request, so it has to be set before reconnectBroker. The
    // broker publishes it when the daemon vanishes without a goodbye.
    m_mqtt.setWill(m_topics.bridgeStatus(), QByteArrayLiteral("offline"), true);
    reconnectBroker();
}

void Bridge::stop()
{
    // Set before disconnecting, so that the loss of the connection is neither logged nor answered
    // with a new retry timer.
    m_stopping = true;
    m_brokerTimer.stop();
    m_searchTimer.stop();
    if (m_mqtt.isConnected()) {
        // An orderly disconnect makes the broker drop the will, so "offline" has to be published
        // by hand, and before the connection closes.
        publish(m_topics.bridgeStatus(), QByteArrayLiteral("offline"));
        m_mqtt.disconnectFromBroker();
    }
    for (auto &d : m_devices) {
        if (d->link) {
            // Cut off first, so that a closing link no longer reaches onOnlineChanged.
            d->link->disconnect(this);
            d->link->stop();
        }
    }
}

// --- the search ---------------------------------------------------------------------

bool Bridge::needsSearch() const
{
    // Without the UDP ports no search is possible. With discover it goes on for good; otherwise it
    // is needed only while some device has no link, which means its MAC or address is still
    // unknown.
    if (!m_locatorOpen)
        return false;
    if (m_config.discover)
        return true;
    for (const auto &d : m_devices) {
        if (!d->link)
            return true;
    }
    return false;
}

void Bridge::runSearch()
{
    QString error;
    // A search that cannot start is tried again after 30 s. m_firstSearchDone stays false
    // meanwhile, so no stored device is taken for a removed one.
    if (!m_locator->search(&error)) {
        emit logLine(QStringLiteral("search failed: %1").arg(error));
        m_searchTimer.start(UnresolvedSearchMs);
    }
}

void Bridge::searchAgain()
{
    // Checked again here because the last missing device may have got its link since the timer was
    // set, and because callers other than the timer may come in during a search.
    if (!m_locator->isSearching() && needsSearch())
        runSearch();
}

// Settles whom a search answer belongs to: first a device with this MAC, then one configured by
// address alone, which learns its MAC here, and last, only with discover, a new device.
void Bridge::onFound(const QString &mac, const QString &address)
{
    Device *d = deviceByMac(mac);
    if (!d) {
        for (auto &candidate : m_devices) {
            // Only entries still without a MAC can match by address. A device with a known MAC
            // keeps it even if another controller now answers at its configured address.
            if (candidate->description.mac.isEmpty() && candidate->settings.address == address) {
                d = candidate.get();
                d->description.mac = mac;
                break;
            }
        }
    }
    if (!d) {
        if (!m_config.discover)
            return;
        DeviceSettings s;
        s.mac = mac;
        s.address = address;
        emit logLine(QStringLiteral("found %1 at %2: bridged").arg(DeviceDescription::macText(mac), address));
        addDevice(s, false);
        return;
    }
    // A first address starts the link. A later, different one moves an existing link only if it is
    // offline and no address was configured: a working connection is left alone, and a configured
    // address has priority over what the search says.
    if (!d->link) {
        d->description.address = address;
        startLink(*d);
    } else if (d->description.address != address && !d->link->isOnline() && d->settings.address.isEmpty()) {
        emit logLine(QStringLiteral("%1: now at %2").arg(label(*d), address));
        d->description.address = address;
        d->link->start(address, d->settings.port);
    }
}

// Fills in version and name from the device's own record. A configured name wins over the recorded
// one, and an unchanged pair ends here, so that repeated searches do not publish the same
// announcement again.
void Bridge::onRecord(const QString &mac, const QString &, const DeviceParamRecord &record)
{
    Device *d = deviceByMac(mac);
    if (!d)
        return;
    const QString version = QString::number(record.ucVersion);
    // The record's field is padded with NULs.
    const QString recordName = record.modName().section(QChar(0), 0, 0).trimmed();
    const QString name = d->settings.name.isEmpty() ? recordName : d->settings.name;
    if (version == d->description.version && name == d->description.name)
        return;
    d->description.version = version;
    d->description.name = name;
    // The announcement depends on the channel counts. Before they are known nothing goes out here;
    // publishDevice sends it with the new name once the device is online.
    if (d->countsKnown && m_mqtt.isConnected())
        publishAnnouncement(*d);
}

void Bridge::onSearchFinished()
{
    for (auto &d : m_devices) {
        // The search used the default login, so devices with their own get a separate read. A
        // device whose MAC is still unknown cannot be asked.
        if (d->ownLogin && !d->description.mac.isEmpty())
            m_locator->readRecord(d->description.mac, d->login);
    }
    for (const auto &d : m_devices) {
        if (!d->link)
            emit logLine(QStringLiteral("%1: not found by the search").arg(label(*d)));
    }
    // Only after one full search is it known which discovered devices are still there. Clearing
    // earlier would wipe the configs of devices that merely had not answered yet. Without a broker
    // connection the clearing is left to onBrokerConnected.
    if (!m_firstSearchDone) {
        m_firstSearchDone = true;
        if (m_mqtt.isConnected())
            clearRemoved();
    }
    // With discover the next search follows in 5 minutes, with a configured device still missing
    // in 30 s. Otherwise the timer stays off.
    if (m_config.discover)
        m_searchTimer.start(DiscoverEveryMs);
    else if (needsSearch())
        m_searchTimer.start(UnresolvedSearchMs);
}

// --- the links ----------------------------------------------------------------------

void Bridge::startLink(Device &d)
{
    d.link = std::make_unique<DeviceLink>(m_sockets.createClientSocket(), m_config.pollMs);
    // The handlers below keep this pointer. It holds because the Device lives on the heap and owns
    // the link that sends the signals.
    Device *device = &d;
    connect(d.link.get(), &DeviceLink::onlineChanged, this, [this, device](bool online) { onOnlineChanged(*device, online); });
    // State changes before the first online report are skipped: the counts are unknown then, and
    // publishDevice sends the full set afterwards.
    connect(d.link.get(), &DeviceLink::statesChanged, this, [this, device] {
        if (device->countsKnown && device->link->isOnline())
            publishStates(*device, !device->statesPublished);
    });
    connect(d.link.get(), &DeviceLink::event, this,
            [this, device](const QString &text) { emit logLine(QStringLiteral("%1: %2").arg(label(*device), text)); });
    connect(d.link.get(), &DeviceLink::bytesSent, this, [this](const QByteArray &bytes, const QString &peer) {
        emit verboseLine(QStringLiteral("TCP > %1 %2").arg(peer, hexBytes(bytes, TagTCPSend)));
    });
    connect(d.link.get(), &DeviceLink::bytesReceived, this, [this](const QByteArray &bytes, const QString &peer) {
        emit verboseLine(QStringLiteral("TCP < %1 %2").arg(peer, hexBytes(bytes, TagTCPReceive)));
    });
    d.link->start(d.description.address, d.settings.port);
}

void Bridge::onOnlineChanged(Device &d, bool online)
{
    if (online) {
        const IoSession &s = d.link->session();
        // Compared before the new counts overwrite the old ones. A device that comes back with
        // other counts, say 4 outputs instead of 8, must have its state lists rebuilt.
        const bool countsChanged = !d.countsKnown || s.outputCount() != d.description.outputs
                                   || s.inputCount() != d.description.inputs || s.pwmCount() != d.description.pwms;
        d.description.outputs = s.outputCount();
        d.description.inputs = s.inputCount();
        d.description.pwms = s.pwmCount();
        d.countsKnown = true;
        // Makes the next publishStates resize its lists and send every channel. Otherwise its
        // loops would stop at the old list lengths.
        if (countsChanged)
            d.statesPublished = false;
        // Name and version come from the record, which no search read for a
        // device given with MAC and address.
        if (d.description.version.isEmpty() && !d.recordAsked && m_locatorOpen) {
            // Never reset, so a device that drops and reconnects is asked only once per run.
            d.recordAsked = true;
            m_locator->readRecord(d.description.mac, d.login);
        }
        emit logLine(QStringLiteral("%1: online at %2:%3 with %4 outputs, %5 inputs, %6 PWM; the device serves one "
                                    "client at a time, so the window and tarvexctl io cannot connect to it while "
                                    "tarvexd holds it")
                         .arg(label(d), d.description.address)
                         .arg(d.settings.port)
                         .arg(d.description.outputs)
                         .arg(d.description.inputs)
                         .arg(d.description.pwms));
        publishDevice(d);
    } else {
        emit logLine(QStringLiteral("%1: offline").arg(label(d)));
        // The retained states stay on the broker; only the availability topic tells that they are
        // no longer current.
        publish(m_topics.availability(d.description.mac), QByteArrayLiteral("offline"));
    }
}

// --- the broker ---------------------------------------------------------------------

void Bridge::reconnectBroker()
{
    // Does nothing while stopping, when already connected, or when no broker is configured.
    if (m_stopping || m_mqtt.isConnected() || !m_config.mqtt.enabled())
        return;
    m_mqtt.connectToBroker();
}

void Bridge::onBrokerConnected()
{
    // A successful connect starts the waiting times over at 1 s for the next loss.
    m_brokerRetryMs = FirstBrokerRetryMs;
    m_brokerTimer.stop();
    emit logLine(QStringLiteral("connected to the broker %1:%2").arg(m_config.mqtt.host).arg(m_config.mqtt.port));
    for (const QString &filter : m_topics.subscriptions())
        m_mqtt.subscribe(filter);
    publishAll();
    // Before the first search has ended, onSearchFinished does this instead.
    if (m_firstSearchDone)
        clearRemoved();
}

void Bridge::onBrokerLost(const QString &reason)
{
    if (m_stopping)
        return;
    emit logLine(QStringLiteral("broker %1:%2: %3; next try in %4 s")
                     .arg(m_config.mqtt.host)
                     .arg(m_config.mqtt.port)
                     .arg(reason)
                     .arg(m_brokerRetryMs / 1000));
    m_brokerTimer.start(m_brokerRetryMs);
    // Doubled after the timer is set, so the waits run 1, 2, 4, 8, 16, 32 and then 60 s: twice 32
    // would be 64, which the limit cuts to 60.
    m_brokerRetryMs = qMin(2 * m_brokerRetryMs, MaxBrokerRetryMs);
}

void Bridge::onMessage(const QString &topic, const QByteArray &payload, bool retained)
{
    if (topic == m_topics.homeAssistantStatus()) {
        // A kept "online" arrives with every subscribe: all went out just now.
        if (payload == "online" && !retained) {
            emit logLine(QStringLiteral("Home Assistant is online: publishing all states and configs again"));
            publishAll();
        }
        return;
    }
    // The broker hands out retained messages on every subscribe. Acting on one would repeat an old
    // switching command after each reconnect.
    if (retained) {
        emit logLine(QStringLiteral("ignored a retained command on %1: commands are acted on when sent").arg(topic));
        return;
    }
    const TopicScheme::Parsed parsed = m_topics.parseCommand(topic, payload);
    if (!parsed.command) {
        emit logLine(QStringLiteral("ignored: %1").arg(parsed.error));
        return;
    }
    const BridgeCommand &c = *parsed.command;
    Device *d = deviceByMac(c.mac);
    // The link is null while the device's address is unknown.
    if (!d || !d->link) {
        emit logLine(QStringLiteral("ignored %1: no such device").arg(topic));
        return;
    }
    QString error;
    if (!d->link->execute(c, &error)) {
        emit logLine(QStringLiteral("%1: ignored %2 \"%3\": %4").arg(label(*d), topic, QString::fromUtf8(payload), error));
        return;
    }
    emit verboseLine(QStringLiteral("%1: %2 \"%3\"").arg(label(*d), topic, QString::fromUtf8(payload)));
}

// --- publishing ---------------------------------------------------------------------

void Bridge::publish(const QString &topic, const QByteArray &payload, bool retain)
{
    // Nothing is queued while disconnected; publishAll sends the current values after the connect.
    // An empty retained payload deletes what the broker keeps on that topic, which is how configs
    // are cleared.
    if (m_mqtt.isConnected())
        m_mqtt.publish(topic, payload, retain);
}

void Bridge::publishAll()
{
    if (!m_mqtt.isConnected())
        return;
    publish(m_topics.bridgeStatus(), QByteArrayLiteral("online"));
    for (auto &d : m_devices) {
        // Forces the full set of states, because the broker may have lost what it held.
        d->statesPublished = false;
        publishDevice(*d);
    }
}

void Bridge::publishDevice(Device &d)
{
    if (!m_mqtt.isConnected() || d.description.mac.isEmpty())
        return;
    // Availability is published last, so that configs and states are already there when the device
    // turns "online". A device whose counts are unknown gets its availability alone.
    const bool online = d.link && d.link->isOnline();
    if (d.countsKnown) {
        publishAnnouncement(d);
        publishStates(d, !d.statesPublished);
    }
    publish(m_topics.availability(d.description.mac), online ? QByteArrayLiteral("online") : QByteArrayLiteral("offline"));
}

void Bridge::publishAnnouncement(Device &d)
{
    publish(m_topics.info(d.description.mac), d.description.infoJson());
    QStringList topics;
    for (const HomeAssistantConfigs::Entry &e : m_discovery.forDevice(d.description)) {
        publish(e.topic, e.payload);
        topics << e.topic;
    }
    // Channels the device no longer has.
    const QSet<QString> now(topics.begin(), topics.end());
    // If a device had 8 outputs and now has 4, the stored topics of the lost ones are missing from
    // the new set and get an empty payload, which removes their configs.
    for (const QString &old : m_store.topics(d.description.mac)) {
        if (!now.contains(old))
            publish(old, QByteArray());
    }
    // set returns false for an unchanged list, so a reconnect does not rewrite the state file.
    if (m_store.set(d.description.mac, topics))
        saveStore();
}

// Needs a link: callers make sure of it through countsKnown, which is set only by an online link.
// With all set, every channel goes out; otherwise only those that differ from the last values
// sent.
void Bridge::publishStates(Device &d, bool all)
{
    if (!m_mqtt.isConnected())
        return;
    const IoSession &s = d.link->session();
    const QString &mac = d.description.mac;
    // Only a full round resizes the lists. In other rounds the loops below stop at the shorter of
    // list and session, so a count change cannot index past the end.
    if (all) {
        d.outputs = QList<bool>(s.outputCount(), false);
        d.inputs = QList<bool>(s.inputCount(), false);
        d.pwm = QList<IoSession::PwmChannel>(s.pwmCount());
    }
    for (int i = 0; i < s.outputCount() && i < d.outputs.size(); ++i) {
        // Indexes start at 0 and topic channels at 1, so index 0 goes to channel 1.
        if (all || d.outputs.at(i) != s.output(i))
            publish(m_topics.output(mac, i + 1), onOff(s.output(i)));
        d.outputs[i] = s.output(i);
    }
    for (int i = 0; i < s.inputCount() && i < d.inputs.size(); ++i) {
        if (all || d.inputs.at(i) != s.input(i))
            publish(m_topics.input(mac, i + 1), onOff(s.input(i)));
        d.inputs[i] = s.input(i);
    }
    for (int i = 0; i < s.pwmCount() && i < d.pwm.size(); ++i) {
        const IoSession::PwmChannel now = s.pwm(i);
        // Duty and frequency have separate topics and are compared separately, so changing one
        // does not resend the other.
        if (all || d.pwm.at(i).duty != now.duty)
            publish(m_topics.pwmDuty(mac, i + 1), QByteArray::number(now.duty));
        if (all || d.pwm.at(i).frequency != now.frequency)
            publish(m_topics.pwmFrequency(mac, i + 1), QByteArray::number(now.frequency));
        d.pwm[i] = now;
    }
    d.statesPublished = true;
}

void Bridge::clearRemoved()
{
    if (!m_mqtt.isConnected())
        return;
    bool changed = false;
    // macs() returns a copy of the keys, so removing entries inside the loop does not disturb it.
    for (const QString &mac : m_store.macs()) {
        if (deviceByMac(mac))
            continue;
        for (const QString &topic : m_store.topics(mac))
            publish(topic, QByteArray());
        publish(m_topics.info(mac), QByteArray());
        publish(m_topics.availability(mac), QByteArray());
        emit logLine(QStringLiteral("%1 is no longer bridged: its Home Assistant configs are cleared")
                         .arg(DeviceDescription::macText(mac)));
        // remove stands on the left so that it runs even when changed is already true; the other
        // way round only the first device would leave the store.
        changed = m_store.remove(mac) || changed;
    }
    if (changed)
        saveStore();
}

void Bridge::saveStore()
{
    QString error;
    // With an empty path the store lives in memory only and nothing is written.
    if (!m_store.path().isEmpty() && !m_store.save(&error))
        emit logLine(QStringLiteral("cannot write the state file %1: %2").arg(m_store.path(), error));
}
