#include "session/ProgramSettings.h"

#include "session/ProgramTexts.h"

#include "protocol/ioframes.h"

#include <QDir>

TIniFile *SettingsIni = nullptr;
bool WelcomScreen = true;
int GPIOPort = DefaultGPIOPort;

namespace {

TSystemSettings Loaded;
constexpr int DefaultInputWatchMs = 1000;
int LoadedInputWatchMs = DefaultInputWatchMs;

} // namespace

QString DefaultUserName()
{
    return Loaded.DefaultUserName;
}

QString DefaultPassword()
{
    return Loaded.DefaultPassword;
}

int InputWatchMs()
{
    return LoadedInputWatchMs;
}

void OpenSettings(const QString &Folder)
{
    delete SettingsIni;
    SettingsIni = new TIniFile(QDir(Folder).filePath(QString::fromLatin1(SettingsFileName)));
    const TIniText ini = SettingsIni->Load();
    Loaded = ReadSystemSettings(ini);
    LoadedInputWatchMs = ini.ReadInteger(QStringLiteral("System"), QStringLiteral("InputWatchMs"), DefaultInputWatchMs);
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

QString DevListLoadText(const TDevListData &data, const QString &fileName)
{
    // A file spoilt throughout would make a message taller than the screen.
    constexpr int MaxLinesShown = 10;
    QStringList lines;
    for (const TDevListProblem &p : data.Skipped.first(qMin(data.Skipped.size(), MaxLinesShown)))
        lines << LangText("lang_Hint_DevListSkipped").arg(fileName, p.Section, p.Reason);
    if (data.Skipped.size() > MaxLinesShown)
        lines << QStringLiteral("... (+%1)").arg(data.Skipped.size() - MaxLinesShown);
    if (data.DroppedBeyondLimit > 0)
        lines << LangText("lang_Hint_DevListBeyondLimit")
                     .arg(fileName, QString::number(qint64(MaxDevListCount) + data.DroppedBeyondLimit),
                          QString::number(MaxDevListCount));
    return lines.join(QLatin1Char('\n'));
}
