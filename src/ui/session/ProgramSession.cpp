/*
 * Holds the texts, the settings file and the values read from it for one run. Opening the settings
 * parses the file once and keeps that reading for the first device list read; each write drops it
 * beforehand, so a later read goes back to the file. Saving and listing need openSettings() first
 * and otherwise give false or an empty list.
 */
#include "session/ProgramSession.h"

#include "session/ProgramTexts.h"

#include "lang/DefaultTexts.h"
#include "protocol/ioframes.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

#include <utility>

ProgramSession::ProgramSession(const QString &folder) : ProgramSession(folder, QLocale::system().name()) {}

ProgramSession::ProgramSession(const QString &folder, const QString &localeName)
    : m_folder(folder), m_gpioPort(DefaultGPIOPort)
{
    addDefaultTexts(m_texts);
    m_texts.init(QDir(folder).filePath(QString::fromLatin1(LangFileName)), localeName);
    QCoreApplication::installTranslator(&m_translator);
}

ProgramSession::~ProgramSession()
{
    // The application holds only a pointer to the translator, which must be withdrawn before the
    // member is destroyed.
    QCoreApplication::removeTranslator(&m_translator);
}

void ProgramSession::openSettings()
{
    openSettings(m_folder);
}

void ProgramSession::openSettings(const QString &folder)
{
    m_settings = std::make_unique<IniFile>(QDir(folder).filePath(QString::fromLatin1(SettingsFileName)));
    m_openedText = m_settings->load();
    // Refers into m_openedText, so the kept reading must not be reset before the last value is
    // taken.
    const IniText &ini = *m_openedText;
    m_system = readSystemSettings(ini);
    m_inputWatchMs = ini.readInteger(QStringLiteral("System"), QStringLiteral("InputWatchMs"), DefaultInputWatchMs);
    m_texts.setChinese(m_system.language);
    m_welcomeScreen = m_system.welcomScreen;
    m_gpioPort = m_system.gpioPort;
}

bool ProgramSession::closeSettings()
{
    m_openedText.reset();
    if (!m_settings)
        return false;
    // The result is kept until the file is released; a second call finds no file and returns
    // false.
    const bool ok = writeGpioPort(*m_settings, m_gpioPort);
    m_settings.reset();
    return ok;
}

bool ProgramSession::saveLanguage()
{
    m_openedText.reset();
    return m_settings && writeLanguage(*m_settings, m_texts.isChinese());
}

bool ProgramSession::saveWelcomeScreen()
{
    m_openedText.reset();
    return m_settings && writeWelcomScreen(*m_settings, m_welcomeScreen);
}

DeviceListData ProgramSession::readDeviceList()
{
    if (!m_settings)
        return DeviceListData();
    // The exchange empties the member as it takes the reading, so it serves one call and the next
    // reads the file again.
    if (const std::optional<IniText> opened = std::exchange(m_openedText, std::nullopt))
        return readDevList(*opened);
    return readDevList(*m_settings);
}

bool ProgramSession::writeDeviceList(const QList<DeviceListEntry> &entries)
{
    m_openedText.reset();
    return m_settings && writeDevList(*m_settings, entries);
}

QString devListLoadText(const DeviceListData &data, const QString &fileName)
{
    // A file spoilt throughout would make a message taller than the screen.
    constexpr int MaxLinesShown = 10;
    QStringList lines;
    for (const DeviceListProblem &p : data.skipped.first(qMin(data.skipped.size(), MaxLinesShown)))
        lines << langText("lang_Hint_DevListSkipped").arg(fileName, p.section, p.reason);
    // With 13 skipped entries the message has ten lines and then "... (+3)".
    if (data.skipped.size() > MaxLinesShown)
        lines << QStringLiteral("... (+%1)").arg(data.skipped.size() - MaxLinesShown);
    // The first number is the whole count, the limit plus the dropped entries, added in 64 bits so
    // that it cannot overflow an int.
    if (data.droppedBeyondLimit > 0)
        lines << langText("lang_Hint_DevListBeyondLimit")
                     .arg(fileName, QString::number(qint64(MaxDevListCount) + data.droppedBeyondLimit),
                          QString::number(MaxDevListCount));
    return lines.join(QLatin1Char('\n'));
}
