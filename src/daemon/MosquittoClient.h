#pragma once
// The MQTT client on libmosquitto, driven from Qt's event loop: the library's
// socket is watched by socket notifiers, a timer runs its housekeeping (the
// keep-alive pings), and the protocol stays on this one thread.

#include "MqttClient.h"

#include <QTimer>

#include <memory>

class QSocketNotifier;
struct mosquitto;
struct mosquitto_message;

class MosquittoClient : public MqttClient
{
    Q_OBJECT
public:
    struct Options
    {
        QString host;
        quint16 port = 1883;
        QString clientId;
        QString username;
        QString password;
        bool tls = false;
        bool insecure = false;
        QString caFile;        // empty: the system's certificate store
        QString clientCert;
        QString clientKey;
        int keepAliveSeconds = 30;
    };

    // The library's set-up for the process, before the first client and
    // after the last one.
    static void initLibrary();
    static void cleanupLibrary();

    explicit MosquittoClient(const Options &options, QObject *parent = nullptr);
    ~MosquittoClient() override;

    // False with a reason when the library refused the options (TLS files).
    bool isValid(QString *error) const;

    void setWill(const QString &topic, const QByteArray &payload, bool retain) override;
    void connectToBroker() override;
    void disconnectFromBroker() override;
    bool isConnected() const override { return m_connected; }
    bool publish(const QString &topic, const QByteArray &payload, bool retain) override;
    bool subscribe(const QString &filter) override;

private:
    static void onConnect(mosquitto *mosq, void *self, int rc);
    static void onDisconnect(mosquitto *mosq, void *self, int rc);
    static void onMessage(mosquitto *mosq, void *self, const mosquitto_message *message);
    static void onLog(mosquitto *mosq, void *self, int level, const char *text);

    void watchSocket();
    void unwatchSocket();
    void afterLoop(int rc);
    void lost(const QString &reason);

    Options m_options;
    mosquitto *m_mosq = nullptr;
    QString m_setupError;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;
    QTimer m_miscTimer{this};
    int m_socket = -1;
    bool m_active = false;
    bool m_connected = false;
    QString m_refusal;
    QString m_libraryError;
};
