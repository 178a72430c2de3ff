/*
 * Gives access to single keys of a settings file without keeping its text between calls. Each read
 * parses the file afresh through load(), and the single-key writers all end in writeValues(),
 * which loads, edits and replaces the file. Several reads that must agree with each other need one
 * load() and its IniText, since the file may change between two calls.
 */
#include "settings/IniFile.h"

#include <QFile>
#include <QSaveFile>

#include <exception>

namespace {

// Reads the whole file; a missing file is an empty one, an unreadable one fails.
bool loadFile(const QString &fileName, IniText *text, QByteArray *bytesRead = nullptr)
{
    QFile file(fileName);
    if (!file.exists()) {
        *text = IniText();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even after an error. Without this check a cut-off read would
    // pass for the whole file, and the next write would save it that way.
    if (file.error() != QFileDevice::NoError)
        return false;
    *text = IniText::fromBytes(bytes);
    if (bytesRead)
        *bytesRead = bytes;
    return true;
}

bool saveFile(const QString &fileName, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file that takes the old one's place only in commit(), so a
    // failed write leaves the old content.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

IniText IniFile::load() const
{
    IniText text;
    if (!loadFile(m_fileName, &text))
        return IniText();
    return text;
}

QString IniFile::readString(const QString &section, const QString &ident, const QString &defaultValue) const
{
    return load().readString(section, ident, defaultValue);
}

int IniFile::readInteger(const QString &section, const QString &ident, int defaultValue) const
{
    return load().readInteger(section, ident, defaultValue);
}

bool IniFile::readBool(const QString &section, const QString &ident, bool defaultValue) const
{
    return load().readBool(section, ident, defaultValue);
}

bool IniFile::sectionExists(const QString &section) const
{
    return load().sectionExists(section);
}

QStringList IniFile::readSection(const QString &section) const
{
    return load().readSection(section);
}

bool IniFile::writeString(const QString &section, const QString &ident, const QString &value)
{
    return writeValues({IniValue{section, ident, value}});
}

bool IniFile::writeInteger(const QString &section, const QString &ident, int value)
{
    return writeString(section, ident, QString::number(value));
}

// Written as 1 or 0 because readBool() goes through the integer parser: the word true would read
// back as the caller's default.
bool IniFile::writeBool(const QString &section, const QString &ident, bool value)
{
    return writeString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::writeValues(const QList<IniValue> &values)
{
    // Callers sit in close handlers: no exception may leave here.
    try {
        IniText text;
        QByteArray before;
        // A missing file and an empty one both load as empty bytes; this flag lets the missing one
        // still be created when there is nothing to change.
        const bool existed = QFile::exists(m_fileName);
        if (!loadFile(m_fileName, &text, &before))
            return false; // never replace a file we could not read
        // The edits happen in memory, so the file is replaced once after the last of them or not
        // at all.
        for (const IniValue &v : values)
            text.writeString(v.section, v.ident, v.value);
        const QByteArray after = text.toBytes();
        // Nothing changed: the file is left alone, also where it cannot be written.
        if (existed && after == before)
            return true;
        return saveFile(m_fileName, after);
    } catch (const std::exception &) {
        return false;
    }
}
