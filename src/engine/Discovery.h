#pragma once
// The LAN search: the search broadcast and the module keyword, a 2000 ms
// window that collects the controllers' announcements, then a read loop that
// asks each announced controller for its parameter record, one every 200 ms.
// It reads every controller datagram and module reply of the UDP link and
// reports what they mean; the device list decides what becomes a tile.

#include "protocol/DeviceParamRecord.h"
#include "settings/DeviceListEntry.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class DeviceUdpLink;

class Discovery : public QObject
{
    Q_OBJECT
public:
    // A status reply of a controller to a configuration frame.
    enum class Status { Ack, OtherError, CheckError };
    Q_ENUM(Status)

    static constexpr int CollectMs = 2000;
    static constexpr int ReadIntervalMs = 200;
    // Announcements kept per search: no more devices can be listed, and a
    // flood must not keep the read loop broadcasting for hours.
    static constexpr int MaxAnnouncements = MaxDevListCount;
    // How long a search waits past its phases while datagrams still wait to
    // be read: on a slow or flooded computer answers sit behind them.
    static constexpr int MaxBacklogWaitMs = 5000;

    explicit Discovery(DeviceUdpLink &link, QObject *parent = nullptr);

    // Binds the ports; the announcements of an earlier search are dropped.
    bool open();

    // Starts a search: searchStarting goes out first (the list empties, the
    // I/O link closes), then the search frame and the module keyword. False
    // when the search frame could not be sent (the link's error says why);
    // the collecting window runs anyway.
    bool startSearch();
    // The credentials of the read loop's parameter reads.
    void setReadLogin(const LogRecord &login) { m_readLogin = login; }
    // How long a search collects announcements before the read loop.
    void setCollectMs(int ms)
    {
        m_collectMs = ms;
        m_collectTimer.setInterval(ms);
    }
    // Ends a running search at once: no more reads go out.
    void stop();

    // A search is running: collecting or reading, until the loop ends or a
    // reply times out. Module replies count only meanwhile.
    bool isSearching() const { return m_searching; }
    bool isCollecting() const { return m_collectTimer.isActive(); }
    bool isReading() const { return m_readTimer.isActive(); }

    // The announcements of this search, in arrival order (a device that
    // answered twice is there twice).
    const QList<QByteArray> &announcements() const { return m_announcements; }
    int announcementIndexByAddress(const QString &address) const;
    // The MAC an announcement gave for the address; nothing when none did.
    std::optional<Bytes6> announcedMac(const QString &address) const;
    // The same for the device whose record carries recordMac: its own
    // announcement when several devices announced the address.
    std::optional<Bytes6> announcedMac(const QString &address, const Bytes6 &recordMac) const;

public slots:
    // The timers' ticks; public so that tests need not wait for them.
    void collectingEnded();
    void readNext();

signals:
    void searchStarting();
    void searchingChanged(bool searching);
    // The collecting window ended without any announcement.
    void nothingFound();
    // A read of the loop could not be sent; the loop has stopped.
    void readFailed(const QString &error);
    // An acknowledgement or error status of a configuration frame, from peer.
    void statusReply(Discovery::Status status, quint8 code, const QString &peer);
    // An announcement was kept, at index of announcements().
    void announcementReceived(int index);
    // Each report names the interface of this computer the datagram came in
    // on (empty when unknown).
    void recordReceived(const QString &peer, const DeviceParamRecord &record, const Bytes6 &announcedMac,
                        const QString &interfaceName);
    // The controller at peer refused the credentials of a frame.
    void passwordRejected(const QString &peer, const std::optional<Bytes6> &announcedMac, const QString &interfaceName);
    // A module of the other family answered the keyword: its name and MAC
    // as far as the reply holds them.
    void moduleFound(const QString &peer, const std::optional<QString> &name, const std::optional<Bytes6> &mac,
                     const QString &interfaceName);

private:
    void onControllerDatagram(const QByteArray &bytes, const QString &peer, const QString &interfaceName);
    void onModuleDatagram(const QByteArray &bytes, const QString &peer, const QString &interfaceName);
    void onTimedOut();
    void setSearching(bool searching);
    // True while the phase may wait for datagrams still to be read.
    bool waitForBacklog();
    void clearAnnouncements();
    void keepAnnouncement(const QByteArray &bytes);

    DeviceUdpLink &m_link;
    QTimer m_collectTimer{this};
    QTimer m_readTimer{this};
    QList<QByteArray> m_announcements;
    // The first announcement of each address (as four bytes, first byte
    // highest), for the lookup that every record makes.
    QHash<quint32, int> m_firstAnnouncementByAddress;
    int m_readIndex = 0;
    int m_collectMs = CollectMs;
    int m_backlogWaitedMs = 0;
    // What waited before the search frame is being handed on: no
    // announcement or module reply of it answers this search.
    bool m_beforeFrame = false;
    bool m_searching = false;
    LogRecord m_readLogin;
};
