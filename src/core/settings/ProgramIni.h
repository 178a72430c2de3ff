#pragma once
// program.ini, the program's settings file: the System keys (language,
// welcome screen, I/O port, default credentials) and the saved device list,
// read and written through the INI engine.

#include "settings/DeviceListData.h"
#include "settings/DeviceListEntry.h"
#include "settings/IniFile.h"
#include "settings/SystemSettings.h"

#include <QList>

inline constexpr char SettingsFileName[] = "program.ini";

// The System keys of a settings text; missing keys keep their defaults.
SystemSettings readSystemSettings(const IniText &ini);
bool writeLanguage(IniFile &ini, bool language);
bool writeWelcomScreen(IniFile &ini, bool welcomScreen);
bool writeGpioPort(IniFile &ini, int gpioPort);

DeviceListData readDevList(const IniText &ini);
DeviceListData readDevList(const IniFile &ini);
bool writeDevList(IniFile &ini, const QList<DeviceListEntry> &entries);
