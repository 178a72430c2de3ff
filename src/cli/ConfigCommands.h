#pragma once
// The configuration subcommands over UDP: info (the parameter record),
// restart, and set (basic settings, optionally saved with a restart).

#include "ConfigExchange.h"
#include "DeviceCommand.h"

#include <QList>

// A subcommand that talks to its device by configuration frames.
class ConfigCommand : public DeviceCommand
{
    Q_OBJECT
public:
    using DeviceCommand::DeviceCommand;

protected:
    // An exchange over the context's engine whose failures end the command.
    ConfigExchange *newExchange();
    // Ends the command with the exit code and line of a failed exchange.
    void failExchange(const ConfigExchange::Failure &failure);
};

class InfoCommand : public ConfigCommand
{
    Q_OBJECT
public:
    using ConfigCommand::ConfigCommand;

protected:
    void run(const DeviceFinder::Found &device) override;
};

class RestartCommand : public ConfigCommand
{
    Q_OBJECT
public:
    using ConfigCommand::ConfigCommand;

protected:
    void run(const DeviceFinder::Found &device) override;
};

// One FIELD=VALUE of set, checked for its form when the line is parsed.
struct SettingChange
{
    QString field;
    QString value;
};

// The field names set knows, in the order help lists them.
QStringList settingFields();
// Checks one change on its own (field known, value of the right form); the
// error line, empty when it is fine.
QString checkSettingChange(const SettingChange &change, const CtlTexts &texts);

class SetCommand : public ConfigCommand
{
    Q_OBJECT
public:
    SetCommand(CtlContext &context, const DeviceTarget &target, const QList<SettingChange> &changes, bool save,
               QObject *parent = nullptr);

protected:
    void run(const DeviceFinder::Found &device) override;

private:
    void write(const DeviceParamRecord &record);
    void written();

    QList<SettingChange> m_changes;
    bool m_save = false;
    ConfigExchange *m_exchange = nullptr;
    DeviceFinder::Found m_device;
    LogRecord m_login;
    bool m_written = false;
};
