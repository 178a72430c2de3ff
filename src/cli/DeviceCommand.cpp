/*
 * Turns the DEVICE argument into an address and a MAC, at once or by a search, then passes control
 * to the subclass's run() or ends the command with the finder's error.
 */
#include "DeviceCommand.h"

DeviceCommand::DeviceCommand(CtlContext &context, const DeviceTarget &target, QObject *parent)
    : Command(context, parent), m_target(target)
{
}

void DeviceCommand::start()
{
    if (!m_target.isMac() && addressSuffices()) {
        // The MAC stays zeroed on this path, so a run() whose class lets addressSuffices() return
        // true can't count on it.
        run(DeviceFinder::Found{m_target.address, {}});
        return;
    }
    m_finder = new DeviceFinder(context(), this);
    connect(m_finder, &DeviceFinder::found, this, [this](const DeviceFinder::Found &device) { run(device); });
    connect(m_finder, &DeviceFinder::failed, this, [this](ExitCode code, const QString &error) { fail(code, error); });
    m_finder->find(m_target);
}

QString DeviceCommand::deviceName(const DeviceFinder::Found &device) const
{
    return macIsSet(device.mac) ? macText(device.mac) : device.address;
}
