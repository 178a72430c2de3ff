#pragma once
// tarvexd's core: one I/O link per device mirrored into the MQTT broker.
// States go out retained when they change, all of them again on every
// connect to the broker and when Home Assistant says it is back; commands
// on the set topics become frames to the device. Devices named by MAC are
// found by the search, which with "discover" also adds every controller it
// finds and repeats every few minutes.

#include "AnnouncementStore.h"
#include "DaemonConfig.h"
#include "DeviceDescription.h"
#include "HomeAssistantConfigs.h"
#include "IoSession.h"
#include "TopicScheme.h"
#include "protocol/DeviceParamRecord.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

class DeviceLink;
class DeviceLocator;
class MqttClient;
class SocketFactory;

class Bridge : public QObject
{
    Q_OBJECT
public:
    static constexpr int FirstBrokerRetryMs = 1000;
    static constexpr int MaxBrokerRetryMs = 60000;
    static constexpr int DiscoverEveryMs = 5 * 60 * 1000;
    // While a configured device is not found yet.
    static constexpr int UnresolvedSearchMs = 30 * 1000;

    Bridge(const DaemonConfig &config, MqttClient &mqtt, SocketFactory &sockets, QObject *parent = nullptr);
    ~Bridge() override;

    // Loads the state file, starts the links and the search, connects to the broker.
    void start();
    // Says offline on the bridge's status topic and leaves the broker.
    void stop();

    int brokerRetryDelayMs() const { return m_brokerRetryMs; }
    bool brokerRetryPending() const { return m_brokerTimer.isActive(); }
    int deviceCount() const { return int(m_devices.size()); }
    int onlineCount() const;
    // The link of a device, for tests; none while its address is unknown.
    DeviceLink *link(const QString &mac);
    // The link of the index-th configured device: none before start() and
    // while a device named by MAC is not found yet.
    DeviceLink *configuredLink(int index);

public slots:
    // The timers' ends; public so that tests need not wait for them.
    void reconnectBroker();
    void searchAgain();

signals:
    // One line per event, for the log.
    void logLine(const QString &line);
    // Frames and library chatter, for --verbose.
    void verboseLine(const QString &line);

private:
    struct Device
    {
        DeviceSettings settings;
        LogRecord login;
        bool ownLogin = false;
        bool configured = true;
        DeviceDescription description;
        bool countsKnown = false;
        bool recordAsked = false;
        std::unique_ptr<DeviceLink> link;
        // What went out last, so that only changes follow.
        QList<bool> outputs;
        QList<bool> inputs;
        QList<IoSession::PwmChannel> pwm;
        bool statesPublished = false;
    };

    Device *deviceByMac(const QString &mac);
    QString label(const Device &d) const;
    void addDevice(const DeviceSettings &settings, bool configured);
    void startLink(Device &d);
    bool needsSearch() const;
    void runSearch();

    void onBrokerConnected();
    void onBrokerLost(const QString &reason);
    void onMessage(const QString &topic, const QByteArray &payload, bool retained);
    void onFound(const QString &mac, const QString &address);
    void onRecord(const QString &mac, const QString &address, const DeviceParamRecord &record);
    void onSearchFinished();
    void onOnlineChanged(Device &d, bool online);

    void publish(const QString &topic, const QByteArray &payload, bool retain = true);
    void publishAll();
    void publishDevice(Device &d);
    void publishAnnouncement(Device &d);
    void publishStates(Device &d, bool all);
    void clearRemoved();
    void saveStore();

    DaemonConfig m_config;
    MqttClient &m_mqtt;
    SocketFactory &m_sockets;
    TopicScheme m_topics;
    HomeAssistantConfigs m_discovery;
    AnnouncementStore m_store;
    std::unique_ptr<DeviceLocator> m_locator;
    std::vector<std::unique_ptr<Device>> m_devices;
    QTimer m_brokerTimer{this};
    QTimer m_searchTimer{this};
    int m_brokerRetryMs = FirstBrokerRetryMs;
    bool m_locatorOpen = false;
    bool m_firstSearchDone = false;
    bool m_stopping = false;
};
