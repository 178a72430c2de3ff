#pragma once
// Collects every frame the engine exchanges with devices, stamps it with the
// time and the peer, and hands it on as one TrafficFrame: the traffic window
// and a --traffic-log file take the same frames from here. What it traces is
// what the traffic window always traced: frames sent to and datagrams from a
// controller's port 1901, and the I/O and upgrade connections both ways (the
// module keyword to port 48899 is not traced).

#include "TrafficLogLine.h"

#include <QObject>

#include <functional>

class DeviceEngine;

class TrafficRecorder : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // clock gives each frame's time; the local time when not given.
    explicit TrafficRecorder(QObject *parent = nullptr, Clock clock = {});

    // Traces the UDP link, the I/O link and the web upgrade of engine.
    void attach(DeviceEngine &engine);

public slots:
    void record(const QByteArray &bytes, int tag, const QString &peer);

signals:
    void recorded(const TrafficFrame &frame);

private:
    Clock m_clock;
};
