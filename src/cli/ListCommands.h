#pragma once
// The saved device list of the settings folder's program.ini, to and from
// a file: list export writes it as JSON or CSV (or to standard output),
// list import merges a file into it and writes program.ini back, keeping
// every other line. No network: these commands open no port.

#include "Command.h"

#include "settings/DeviceListFile.h"

#include <optional>

class ListExportCommand : public Command
{
    Q_OBJECT
public:
    // file "-" is standard output; without a format the file's extension
    // decides (JSON unless .csv).
    ListExportCommand(CtlContext &context, const QString &file, std::optional<DeviceListFormat> format,
                      QObject *parent = nullptr);
    void start() override;

private:
    QString m_file;
    std::optional<DeviceListFormat> m_format;
};

class ListImportCommand : public Command
{
    Q_OBJECT
public:
    ListImportCommand(CtlContext &context, const QString &file, bool dryRun, QObject *parent = nullptr);
    void start() override;

private:
    QString m_file;
    bool m_dryRun;
};
