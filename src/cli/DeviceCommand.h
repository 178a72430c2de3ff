#pragma once
// A subcommand aimed at one device: the DEVICE argument is resolved first
// (a search finds a MAC, or the MAC of an address), then run() goes on with
// the device's address and MAC. Commands that only connect by TCP take an
// address as it is.

#include "Command.h"
#include "DeviceFinder.h"
#include "DeviceTarget.h"

class DeviceCommand : public Command
{
    Q_OBJECT
public:
    DeviceCommand(CtlContext &context, const DeviceTarget &target, QObject *parent = nullptr);
    void start() override;

protected:
    virtual void run(const DeviceFinder::Found &device) = 0;
    // True when an address alone is enough (no MAC needed).
    virtual bool addressSuffices() const { return false; }
    const DeviceTarget &target() const { return m_target; }
    // The device as results name it: its MAC when known, else its address.
    QString deviceName(const DeviceFinder::Found &device) const;

private:
    DeviceTarget m_target;
    DeviceFinder *m_finder = nullptr;
};
