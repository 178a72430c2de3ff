/*
 * Translates between the settings text and the program's own structures. The readers work on an
 * IniText parsed once, so their keys all come from the same state of the file, while the writers
 * go through IniFile. The device list is a DevList section holding Count, plus one section per
 * device named by its index from 0; readDevList() and writeDevList() must agree on that layout and
 * on the key names.
 */
#include "settings/ProgramIni.h"

#include "protocol/Conversions.h"
#include "protocol/ioframes.h"

namespace {

const QString SystemSection = QStringLiteral("System");
const QString DevListSection = QStringLiteral("DevList");
// Stands for no MAC: readDevList() compares the text with it before parsing, and an entry that
// matches keeps macRead as it was created.
const QString ZeroMACText = QStringLiteral("00 00 00 00 00 00");

} // namespace

SystemSettings readSystemSettings(const IniText &ini)
{
    const SystemSettings defaults;
    SystemSettings s;
    // Any integer other than 0 reads as true; text that is no integer gives the default, as a
    // missing key does.
    s.language = ini.readBool(SystemSection, QStringLiteral("Language"), defaults.language);
    s.welcomScreen = ini.readBool(SystemSection, QStringLiteral("WelcomScreen"), defaults.welcomScreen);
    s.gpioPort = ini.readInteger(SystemSection, QStringLiteral("GPIOPort"), DefaultGPIOPort);
    s.defaultUserName = ini.readString(SystemSection, QStringLiteral("DefaultUserName"), defaults.defaultUserName);
    s.defaultPassword = ini.readString(SystemSection, QStringLiteral("DefaultPassword"), defaults.defaultPassword);
    return s;
}

bool writeLanguage(IniFile &ini, bool language)
{
    return ini.writeBool(SystemSection, QStringLiteral("Language"), language);
}

bool writeWelcomScreen(IniFile &ini, bool welcomScreen)
{
    return ini.writeBool(SystemSection, QStringLiteral("WelcomScreen"), welcomScreen);
}

bool writeGpioPort(IniFile &ini, int gpioPort)
{
    return ini.writeInteger(SystemSection, QStringLiteral("GPIOPort"), gpioPort);
}

DeviceListData readDevList(const IniText &ini)
{
    DeviceListData data;
    const int stored = ini.readInteger(DevListSection, QStringLiteral("Count"), 0);
    // A negative Count stays negative here, and the loop over the sections then does not run.
    int count = qMin(stored, MaxDevListCount);
    // A missing section gives an entry of defaults. A Count beyond anything
    // the tool writes is not trusted that far: only up to the last section
    // stored, so a mistyped or broken Count does not invent devices that the
    // next exit would save for good.
    if (stored > MaxDevListCount) {
        // Walks down from the limit to the highest section present. With a limit of 100 and
        // sections 0 to 4, a Count of 5000 would start at 100 and stop at 5.
        while (count > 0 && !ini.sectionExists(QString::number(count - 1)))
            --count;
    }
    // Reported only when the first section past the limit exists; otherwise the large Count is
    // taken for a bad number and not for lost devices. The figure comes from Count, not from
    // counting sections.
    if (stored > MaxDevListCount && ini.sectionExists(QString::number(MaxDevListCount)))
        data.droppedBeyondLimit = stored - MaxDevListCount;
    for (int i = 0; i < count; ++i) {
        const QString section = QString::number(i);
        DeviceListEntry entry;
        entry.isRemote = ini.readBool(section, QStringLiteral("IsRemote"), false);
        entry.name = ini.readString(section, QStringLiteral("Name"), QString());
        entry.ip = ini.readString(section, QStringLiteral("IP"), QStringLiteral("192.168.0.66"));
        const QString mac = ini.readString(section, QStringLiteral("MAC"), ZeroMACText);
        if (mac != ZeroMACText) {
            try {
                entry.mac = strToMac(mac);
                entry.macRead = true;
            } catch (const ConvertError &e) {
                // One bad MAC costs only its own entry. Later entries move up: if section 1 is
                // skipped, section 2 becomes entry 1 of the list.
                data.skipped << DeviceListProblem{section, QString::fromUtf8(e.what())};
                continue;
            }
        }
        data.entries << entry;
    }
    return data;
}

// Loads the file once for the whole list, where IniFile's own readers would load it again for each
// key.
DeviceListData readDevList(const IniFile &ini)
{
    return readDevList(ini.load());
}

bool writeDevList(IniFile &ini, const QList<DeviceListEntry> &entries)
{
    // Collected first and written in one call, so that Count and the device sections reach the
    // file together.
    QList<IniValue> values;
    values << IniValue{DevListSection, QStringLiteral("Count"), QString::number(entries.size())};
    for (int i = 0; i < entries.size(); ++i) {
        const DeviceListEntry &e = entries.at(i);
        const QString section = QString::number(i);
        values << IniValue{section, QStringLiteral("IsRemote"), e.isRemote ? QStringLiteral("1") : QStringLiteral("0")}
               << IniValue{section, QStringLiteral("IP"), e.ip}
               << IniValue{section, QStringLiteral("Name"), e.name}
               << IniValue{section, QStringLiteral("MAC"), macToStr(e.mac)};
    }
    return ini.writeValues(values);
}
