#pragma once
// Finds one device on the LAN by a search: it ends as soon as an
// announcement names the device (by MAC or address), or when the search's
// collecting window has passed without one.

#include "Command.h"
#include "DeviceTarget.h"

#include <QObject>
#include <QTimer>

class CtlContext;

class DeviceFinder : public QObject
{
    Q_OBJECT
public:
    struct Found
    {
        QString address;
        Bytes6 mac{};
    };

    explicit DeviceFinder(CtlContext &context, QObject *parent = nullptr);

    void find(const DeviceTarget &target);

signals:
    void found(const DeviceFinder::Found &device);
    void failed(ExitCode code, const QString &error);

private:
    void onAnnouncement(int index);
    void giveUp();

    CtlContext &m_context;
    DeviceTarget m_target;
    QTimer m_deadline{this};
    bool m_active = false;
};
