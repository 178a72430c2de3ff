#pragma once
// The configuration subcommands over UDP: info (the parameter record),
// restart, and set (basic settings, optionally saved with a restart).

#include "ConfigExchange.h"
#include "DeviceCommand.h"

#include <QList>

class InfoCommand : public DeviceCommand
{
    Q_OBJECT
public:
    using DeviceCommand::DeviceCommand;

protected:
    void run(const DeviceFinder::Found &device) override;
};

class RestartCommand : public DeviceCommand
{
    Q_OBJECT
public:
    using DeviceCommand::DeviceCommand;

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
QStringList SettingFields();
// Checks one change on its own (field known, value of the right form); the
// error line, empty when it is fine.
QString CheckSettingChange(const SettingChange &change, const CtlTexts &texts);

class SetCommand : public DeviceCommand
{
    Q_OBJECT
public:
    SetCommand(CtlContext &context, const DeviceTarget &target, const QList<SettingChange> &changes, bool save,
               QObject *parent = nullptr);

protected:
    void run(const DeviceFinder::Found &device) override;

private:
    void write(const TUDP_Dev_Param_Recd &record);
    void written();

    QList<SettingChange> FChanges;
    bool FSave = false;
    ConfigExchange *FExchange = nullptr;
    DeviceFinder::Found FDevice;
    bool FWritten = false;
};
