#pragma once
// The program's open settings file (program.ini beside the program) and the
// System values read from it, from OpenSettings to CloseSettings.

#include "settings/untIni.h"

#include <QString>

extern TIniFile *SettingsIni;
extern bool WelcomScreen;
extern int GPIOPort;

// Credentials of the search's parameter reads and of new tiles; read by
// OpenSettings, never written.
QString DefaultUserName();
QString DefaultPassword();

// Opens Folder/program.ini and reads the System keys: Language into
// LangList->LangBool (when a list exists), WelcomScreen, GPIOPort and the
// default credentials. A missing file gives the defaults and is not created.
void OpenSettings(const QString &Folder);
// How often the inputs panel's watch reads (System, InputWatchMs), as read
// by OpenSettings and never written; 1000 when missing or not a number. The
// watch brings it into its range.
int InputWatchMs();
bool SaveLanguage();
bool SaveWelcomScreen();
// Writes GPIOPort and releases the settings object, also when the write fails.
bool CloseSettings();

// The device list on the open settings file; nothing / false when none is open.
TDevListData ReadDevList();
bool WriteDevList(const QList<TDevListEntry> &Entries);

// What to tell the user after the list of fileName was read: the entries
// skipped and why, and entries beyond the limit; empty when all loaded.
QString DevListLoadText(const TDevListData &data, const QString &fileName);
