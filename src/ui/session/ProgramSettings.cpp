/*
 * Keeps one open settings object and the values read from it, some in globals that other code can
 * change and some in private copies behind getters. openSettings has to come first: before it, and
 * again after closeSettings, the save functions return false and the device list reads as empty.
 * Language and WelcomScreen reach the disk through their own save functions, GPIOPort through
 * closeSettings.
 */
#include "session/ProgramSettings.h"

#include "session/ProgramTexts.h"

#include "protocol/ioframes.h"

#include <QDir>

IniFile *SettingsIni = nullptr;
bool WelcomScreen = true;
int GPIOPort = DefaultGPIOPort;

namespace {

SystemSettings Loaded;
constexpr int DefaultInputWatchMs = 1000;
int LoadedInputWatchMs = DefaultInputWatchMs;

} // namespace

QString defaultUserName()
{
    return Loaded.defaultUserName;
}

QString defaultPassword()
{
    return Loaded.defaultPassword;
}

int inputWatchMs()
{
    return LoadedInputWatchMs;
}

void openSettings(const QString &folder)
{
    // Opening a second time drops the earlier object first; on the first call the pointer is null
    // and delete does nothing.
    delete SettingsIni;
    SettingsIni = new IniFile(QDir(folder).filePath(QString::fromLatin1(SettingsFileName)));
    const IniText ini = SettingsIni->load();
    Loaded = readSystemSettings(ini);
    LoadedInputWatchMs = ini.readInteger(QStringLiteral("System"), QStringLiteral("InputWatchMs"), DefaultInputWatchMs);
    if (LangList)
        LangList->m_chinese = Loaded.language;
    WelcomScreen = Loaded.welcomScreen;
    GPIOPort = Loaded.gpioPort;
}

bool saveLanguage()
{
    if (!SettingsIni || !LangList)
        return false;
    return writeLanguage(*SettingsIni, LangList->m_chinese);
}

bool saveWelcomScreen()
{
    if (!SettingsIni)
        return false;
    return writeWelcomScreen(*SettingsIni, WelcomScreen);
}

bool closeSettings()
{
    if (!SettingsIni)
        return false;
    // Takes the global as it is now, so a port changed since openSettings is kept. Language and
    // WelcomScreen are not written here.
    const bool ok = writeGpioPort(*SettingsIni, GPIOPort);
    delete SettingsIni;
    SettingsIni = nullptr;
    return ok;
}

DeviceListData readDevList()
{
    return SettingsIni ? readDevList(*SettingsIni) : DeviceListData();
}

bool writeDevList(const QList<DeviceListEntry> &entries)
{
    return SettingsIni ? writeDevList(*SettingsIni, entries) : false;
}

QString devListLoadText(const DeviceListData &data, const QString &fileName)
{
    // A file spoilt throughout would make a message taller than the screen.
    constexpr int MaxLinesShown = 10;
    QStringList lines;
    for (const DeviceListProblem &p : data.skipped.first(qMin(data.skipped.size(), MaxLinesShown)))
        lines << langText("lang_Hint_DevListSkipped").arg(fileName, p.section, p.reason);
    // With 13 skipped entries the text has ten lines and then "... (+3)".
    if (data.skipped.size() > MaxLinesShown)
        lines << QStringLiteral("... (+%1)").arg(data.skipped.size() - MaxLinesShown);
    // The first number shown is the limit plus the dropped entries, added as qint64 so that a
    // large count cannot overflow an int.
    if (data.droppedBeyondLimit > 0)
        lines << langText("lang_Hint_DevListBeyondLimit")
                     .arg(fileName, QString::number(qint64(MaxDevListCount) + data.droppedBeyondLimit),
                          QString::number(MaxDevListCount));
    return lines.join(QLatin1Char('\n'));
}
