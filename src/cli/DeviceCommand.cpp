#include "DeviceCommand.h"

DeviceCommand::DeviceCommand(CtlContext &context, const DeviceTarget &target, QObject *parent)
    : Command(context, parent), FTarget(target)
{
}

void DeviceCommand::start()
{
    if (!FTarget.isMac() && addressSuffices()) {
        run(DeviceFinder::Found{FTarget.address, {}});
        return;
    }
    FFinder = new DeviceFinder(context(), this);
    connect(FFinder, &DeviceFinder::found, this, [this](const DeviceFinder::Found &device) { run(device); });
    connect(FFinder, &DeviceFinder::failed, this, [this](ExitCode code, const QString &error) { fail(code, error); });
    FFinder->find(FTarget);
}

QString DeviceCommand::deviceName(const DeviceFinder::Found &device) const
{
    return MACIsSet(device.mac) ? MacText(device.mac) : device.address;
}
