#pragma once
// A password kept in a file of its own: its first line, never shown. A file
// that others may read is worth a warning.

#include <QString>

#include <optional>

class SecretFile
{
public:
    // The first line without its line end; nothing when the file cannot be read.
    static std::optional<QString> read(const QString &path, QString *error = nullptr);
    // True when others (not owner, not group) may read the file.
    static bool readableByOthers(const QString &path);
};
