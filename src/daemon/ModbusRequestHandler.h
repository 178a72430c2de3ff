#pragma once
// The Modbus map of tarvexd: each configured device is one unit. Reads are
// answered at once from the device's last known state; writes become device
// commands and are answered when the device's replies confirmed them all,
// or with an exception when it refused, did not answer in time or is offline.
// Takes requests as the library received them (header and PDU).

#include "DeviceLink.h"
#include "ModbusAnswer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>

class ModbusRequestHandler : public QObject
{
    Q_OBJECT
public:
    static constexpr int FrequencyBase = 100;
    static constexpr int InputRegisterCount = 4;
    static constexpr int DefaultWriteTimeoutMs = 3000;

    // linkForUnit: the link of a unit's device, or null when no device has
    // the unit (isUnit tells that apart from a device not found yet).
    using LinkLookup = std::function<DeviceLink *(int unit)>;
    using UnitCheck = std::function<bool(int unit)>;

    ModbusRequestHandler(LinkLookup linkForUnit, UnitCheck isUnit, int writeTimeoutMs = DefaultWriteTimeoutMs,
                         QObject *parent = nullptr);
    ~ModbusRequestHandler() override;

    quint64 nextRequestId() { return ++m_lastId; }
    // Answers through answered(id, ...), at once or when the device replied.
    void handle(quint64 id, const QByteArray &request, int headerLength);
    int pendingWrites() const { return int(m_writes.size()); }

    // The tables of a link's device as the map shows them.
    static ModbusAnswer tables(const DeviceLink *link);

signals:
    void answered(quint64 id, const ModbusAnswer &answer);

private:
    struct Write
    {
        quint64 id = 0;
        DeviceLink *link = nullptr;
        QSet<quint64> tickets;
        ModbusAnswer::Exception failure = ModbusAnswer::None;
        // A child of the handler, gone with the write.
        QTimer *timer = nullptr;
    };

    void answer(quint64 id, ModbusAnswer::Exception exception, const DeviceLink *link = nullptr);
    ModbusAnswer::Exception handleWrite(quint64 id, DeviceLink *link, const QList<BridgeCommand> &commands);
    void onCommandFinished(DeviceLink *link, quint64 ticket, DeviceLink::CommandOutcome outcome);
    void finishWrite(quint64 id, ModbusAnswer::Exception exception);

    LinkLookup m_linkForUnit;
    UnitCheck m_isUnit;
    int m_writeTimeoutMs;
    quint64 m_lastId = 0;
    QHash<quint64, std::shared_ptr<Write>> m_writes;
    QSet<const DeviceLink *> m_watched;
};
