#pragma once
// Window texts from the language list, placed once when each window is
// created, and the language switch shared by the welcome and main menus.

#include <QString>

class Tfrm_Welcom;
class Tfrm_Main;
class Tfrm_WebUp;
class Tfrm_Log;
class Tfrm_About;

// Caption of the welcome and main windows: title, " V", version.
QString ProgramTitle();

void SetWelcomLang(Tfrm_Welcom &form);
void SetMainLang(Tfrm_Main &form);
void SetWebUpLang(Tfrm_WebUp &form);
void SetLogLang(Tfrm_Log &form);
void SetAboutLang(Tfrm_About &form);

// Stores the other language, saves the device list and the I/O port, and
// ends the program to start it again in that language. False, with nothing
// changed, when the language could not be stored.
bool SwitchLanguage();
