#include "session/ProgramSettings.h"

#include "session/ProgramTexts.h"

#include "protocol/ioframes.h"

#include <QDir>

TIniFile *SettingsIni = nullptr;
bool WelcomScreen = true;
int GPIOPort = DefaultGPIOPort;

namespace {

TSystemSettings Loaded;

} // namespace

QString DefaultUserName()
{
    return Loaded.DefaultUserName;
}

QString DefaultPassword()
{
    return Loaded.DefaultPassword;
}

void OpenSettings(const QString &Folder)
{
    delete SettingsIni;
    SettingsIni = new TIniFile(QDir(Folder).filePath(QString::fromLatin1(SettingsFileName)));
    Loaded = ReadSystemSettings(SettingsIni->Load());
    if (LangList)
        LangList->LangBool = Loaded.Language;
    WelcomScreen = Loaded.WelcomScreen;
    GPIOPort = Loaded.GPIOPort;
}

bool SaveLanguage()
{
    if (!SettingsIni || !LangList)
        return false;
    return WriteLanguage(*SettingsIni, LangList->LangBool);
}

bool SaveWelcomScreen()
{
    if (!SettingsIni)
        return false;
    return WriteWelcomScreen(*SettingsIni, WelcomScreen);
}

bool CloseSettings()
{
    if (!SettingsIni)
        return false;
    const bool ok = WriteGPIOPort(*SettingsIni, GPIOPort);
    delete SettingsIni;
    SettingsIni = nullptr;
    return ok;
}

TDevListData ReadDevList()
{
    return SettingsIni ? ReadDevList(*SettingsIni) : TDevListData();
}

bool WriteDevList(const QList<TDevListEntry> &Entries)
{
    return SettingsIni ? WriteDevList(*SettingsIni, Entries) : false;
}
