#pragma once
// The program's open settings file (program.ini beside the program) and the
// System values read from it, from openSettings to closeSettings.

#include "settings/ProgramIni.h"

#include <QString>

extern IniFile *SettingsIni;
extern bool WelcomScreen;
extern int GPIOPort;

// Credentials of the search's parameter reads and of new tiles; read by
// openSettings, never written.
QString defaultUserName();
QString defaultPassword();

// Opens Folder/program.ini and reads the System keys: Language into
// LangList->m_chinese (when a list exists), WelcomScreen, GPIOPort and the
// default credentials. A missing file gives the defaults and is not created.
void openSettings(const QString &folder);
// How often the inputs panel's watch reads (System, inputWatchMs), as read
// by openSettings and never written; 1000 when missing or not a number. The
// watch brings it into its range.
int inputWatchMs();
bool saveLanguage();
bool saveWelcomScreen();
// Writes GPIOPort and releases the settings object, also when the write fails.
bool closeSettings();

// The device list on the open settings file; nothing / false when none is open.
DeviceListData readDevList();
bool writeDevList(const QList<DeviceListEntry> &entries);

// What to tell the user after the list of fileName was read: the entries
// skipped and why, and entries beyond the limit; empty when all loaded.
QString devListLoadText(const DeviceListData &data, const QString &fileName);
