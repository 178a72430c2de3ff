/*
 * Formats a device's MAC address for display and its description as the JSON info message.
 */
#include "DeviceDescription.h"

#include <QJsonDocument>
#include <QJsonObject>

QString DeviceDescription::macText(const QString &mac)
{
    QString text;
    // Takes two digits at a time: "d8b04c" becomes "D8:B0:4C", and an empty mac gives an empty
    // text.
    for (int i = 0; i < mac.size(); i += 2) {
        if (i > 0)
            text += QLatin1Char(':');
        text += mac.mid(i, 2).toUpper();
    }
    return text;
}

QByteArray DeviceDescription::infoJson() const
{
    const QJsonObject o{
        {QStringLiteral("name"), name},
        {QStringLiteral("mac"), macText()},
        {QStringLiteral("address"), address},
        {QStringLiteral("outputs"), outputs},
        {QStringLiteral("inputs"), inputs},
        {QStringLiteral("pwm"), pwms},
        {QStringLiteral("version"), version},
    };
    // QJsonObject sorts its keys, so the payload does not follow the order above.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
