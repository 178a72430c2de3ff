#pragma once
// The INI engine's settings file: every call reads or rewrites the file, so
// two running instances see each other's writes. The text itself is
// IniText's; what program.ini holds is ProgramIni's.

#include "settings/IniText.h"

#include <QList>
#include <QString>
#include <QStringList>

// One key to write.
struct IniValue
{
    QString section;
    QString ident;
    QString value;
};

class IniFile
{
public:
    explicit IniFile(const QString &fileName) : m_fileName(fileName) {}
    const QString &fileName() const { return m_fileName; }

    // Reads the file as it is now; a missing or unreadable file reads empty.
    IniText load() const;

    QString readString(const QString &section, const QString &ident, const QString &defaultValue) const;
    int readInteger(const QString &section, const QString &ident, int defaultValue) const;
    bool readBool(const QString &section, const QString &ident, bool defaultValue) const;
    bool sectionExists(const QString &section) const;
    QStringList readSection(const QString &section) const;

    // Each write reads the file, changes it and replaces it whole; false when
    // the file could not be read back or written. The old file stays intact
    // on failure.
    bool writeString(const QString &section, const QString &ident, const QString &value);
    bool writeInteger(const QString &section, const QString &ident, int value);
    bool writeBool(const QString &section, const QString &ident, bool value);
    // Several keys, applied in order, in one rewrite: all of them or none.
    bool writeValues(const QList<IniValue> &values);

private:
    QString m_fileName;
};
