#pragma once
// Socket glue of the simulator: UDP 1901 (or 48899 in module mode), the I/O
// port and the upgrade port. All decisions are TSimDevice's and TSimUpgrade's;
// this class moves bytes, applies the timing faults and writes the trace.

#include "SimDevice.h"
#include "SimLog.h"
#include "SimOptions.h"
#include "SimUpgrade.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;
class QTimer;
class QUdpSocket;

namespace sim {

// One accepted TCP connection with its own receive buffer and reply queue.
class TSimConnection : public QObject
{
    Q_OBJECT
public:
    TSimConnection(QTcpSocket *socket, bool upgrade, QObject *parent);

    struct Pending
    {
        QByteArray bytes;
        QString meaning;
    };

    QTcpSocket *socket;
    const bool upgrade;
    QByteArray buffer;          // incomplete I/O request
    TSimUpgrade receiver;
    QList<Pending> queue;
    QTimer *sendTimer;
    QTimer *quietTimer;
    QTimer *faultTimer;         // garbage chunks or pushed counts replies
    qint64 garbageSent = 0;
    int pushesSent = 0;
    QString peer;
};

class TSimServer : public QObject
{
    Q_OBJECT
public:
    explicit TSimServer(const TSimOptions &options, QObject *parent = nullptr);
    ~TSimServer() override;

    // Opens the log, binds the ports and starts the timers; false with a message.
    bool start(QString *error);
    QString banner() const;

signals:
    void quitRequested();

private:
    void onParamDatagrams();
    void onModuleDatagrams();
    void onNewConnection(QTcpServer *server, bool upgrade);
    void onIOData(TSimConnection *c);
    void onUpgradeData(TSimConnection *c);
    void onUpgradeQuiet(TSimConnection *c);
    void handleUpgradeStep(TSimConnection *c, const TUpgradeStep &step);
    void queueReply(TSimConnection *c, const QByteArray &reply, const QString &meaning);
    void sendNext(TSimConnection *c);
    void startFaults(TSimConnection *c);
    void sendGarbage(TSimConnection *c);
    void pushCounts(TSimConnection *c);
    void sendDatagram(QUdpSocket *socket, const QByteArray &bytes, const QHostAddress &to, quint16 port,
                      const QString &meaning, bool restart);
    void dropConnections();
    void flipInput();
    bool openControl(QString *error);
    void onControlReadable();

    TSimOptions m_options;
    TSimDevice m_device;
    TSimLog m_log;
    QUdpSocket *m_param = nullptr;
    QUdpSocket *m_module = nullptr;
    QTcpServer *m_gpio = nullptr;
    QTcpServer *m_upgrade = nullptr;
    QList<QPointer<TSimConnection>> m_connections;
    QTimer *m_flipTimer = nullptr;
    int m_flipNext = 1;
    int m_controlFd = -1;
    bool m_controlOwnsFd = false;
    QSocketNotifier *m_controlNotifier = nullptr;
    QByteArray m_controlBuffer;
    quint32 m_garbageSeed = 0x2545F491;
};

// The test LAN made by tests/e2e/netlan: its first segment, and the second
// one of a LAN made for a PC with two network cards.
inline constexpr char TestLanSubnet[] = "10.66.0.0/24";
inline constexpr char TestLanSubnet2[] = "10.67.0.0/24";

// True when every IPv4 address here (loopback aside) lies in a segment of
// the test LAN and there is at least one: the simulator then runs inside a
// test namespace.
bool OnlyTestLanAddresses();

} // namespace sim
