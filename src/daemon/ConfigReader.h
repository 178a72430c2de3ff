#pragma once
// Reads and checks tarvexd's JSON configuration. A wrong value is reported
// with the path of its field ("devices[1].mac"), so --check-config can name it.

#include "DaemonConfig.h"

#include <QByteArray>
#include <QString>

#include <optional>

class ConfigReader
{
public:
    struct Result
    {
        std::optional<DaemonConfig> config;
        QString field;      // the wrong field, empty for a document that is no JSON object
        QString message;
    };

    // checkFiles: the password, CA and key files named must be readable.
    static Result read(const QByteArray &json, bool checkFiles = true);
    static Result readFile(const QString &path, bool checkFiles = true);
};
