#pragma once
// What one run of the window program shares between its windows: the
// folder, the language list with its translator, the open settings file and
// the System values read from it. ToolApplication owns it and hands it to
// the windows that read or write them.

#include "session/LanguageTranslator.h"

#include "lang/LanguageList.h"
#include "settings/ProgramIni.h"

#include <QString>

#include <memory>
#include <optional>

class ProgramSession
{
public:
    // Texts from the built-in table and folder/lang.txt (written when
    // missing); the language starts from the locale, the settings file then
    // overrides it. The texts answer langText() while the session lives.
    explicit ProgramSession(const QString &folder);
    ProgramSession(const QString &folder, const QString &localeName);
    ~ProgramSession();
    ProgramSession(const ProgramSession &) = delete;
    ProgramSession &operator=(const ProgramSession &) = delete;

    QString folder() const { return m_folder; }
    const LanguageList &texts() const { return m_texts; }
    bool chinese() const { return m_texts.isChinese(); }
    void setChinese(bool chinese) { m_texts.setChinese(chinese); }

    // Opens folder/program.ini (the session's folder unless one is named)
    // and reads the System keys: Language, WelcomScreen, GPIOPort, the
    // default credentials and the watch interval. A missing file gives the
    // defaults and is not created.
    void openSettings();
    void openSettings(const QString &folder);
    // Writes GPIOPort and lets go of the file, also when the write fails.
    bool closeSettings();
    // The open settings file, or nothing.
    IniFile *settingsFile() const { return m_settings.get(); }

    bool welcomeScreen() const { return m_welcomeScreen; }
    void setWelcomeScreen(bool shown) { m_welcomeScreen = shown; }
    int gpioPort() const { return m_gpioPort; }
    void setGpioPort(int port) { m_gpioPort = port; }
    // How often the inputs panel's watch reads (System, InputWatchMs); 1000
    // when missing or not a number. The watch brings it into its range.
    int inputWatchMs() const { return m_inputWatchMs; }
    // Credentials of the search's parameter reads and of new tiles.
    QString defaultUserName() const { return m_system.defaultUserName; }
    QString defaultPassword() const { return m_system.defaultPassword; }

    bool saveLanguage();
    bool saveWelcomeScreen();

    // The device list on the open settings file; nothing / false when none is
    // open. The first read after opening takes it from the reading the
    // opening made, unless something was written since: the start parses a
    // list of hundreds once, not twice.
    DeviceListData readDeviceList();
    bool writeDeviceList(const QList<DeviceListEntry> &entries);

private:
    static constexpr int DefaultInputWatchMs = 1000;

    QString m_folder;
    LanguageList m_texts;
    LanguageTranslator m_translator{m_texts};
    std::unique_ptr<IniFile> m_settings;
    std::optional<IniText> m_openedText;
    SystemSettings m_system;
    bool m_welcomeScreen = true;
    int m_gpioPort;
    int m_inputWatchMs = DefaultInputWatchMs;
};

// What to tell the user after the list of fileName was read: the entries
// skipped and why, and entries beyond the limit; empty when all loaded.
QString devListLoadText(const DeviceListData &data, const QString &fileName);
