/*
 * Reads the DEVICE argument as dotted IPv4 first and as a MAC second, and writes MACs back in one
 * uniform spelling. The order is free of conflict, because a dotted MAC has three groups and an
 * IPv4 address four.
 */
#include "DeviceTarget.h"

#include <QStringList>

namespace {

bool allHex(const QString &text)
{
    for (QChar c : text) {
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return false;
    }
    return true;
}

} // namespace

// Reduces each spelling to twelve hex digits and converts those, so the checks on length and
// digits are made in one place.
std::optional<Bytes6> parseMacSpelling(const QString &text)
{
    const QString t = text.trimmed();
    QString digits;
    // The first separator found decides the grouping. A mixed text such as D8:B0-4C:00:00:01
    // splits at the colon into five groups and is refused.
    for (QChar separator : {QLatin1Char(':'), QLatin1Char('-'), QLatin1Char('.')}) {
        if (!t.contains(separator))
            continue;
        const QStringList groups = t.split(separator);
        const int size = groups.first().size();
        // Six groups of two, or three of four; one separator throughout.
        if (!((groups.size() == 6 && size == 2) || (groups.size() == 3 && size == 4)))
            return std::nullopt;
        for (const QString &g : groups) {
            if (g.size() != size)
                return std::nullopt;
        }
        digits = groups.join(QString());
        break;
    }
    if (digits.isEmpty())
        digits = t;
    if (digits.size() != 12 || !allHex(digits))
        return std::nullopt;
    Bytes6 mac{};
    // Takes two digits per byte: for d8b04c000001, i = 1 reads "b0" and stores 0xB0.
    for (int i = 0; i < 6; ++i)
        mac[i] = quint8(digits.mid(i * 2, 2).toUInt(nullptr, 16));
    return mac;
}

QString macText(const Bytes6 &mac)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(mac.data()), int(mac.size())).toHex(':').toUpper());
}

bool isDottedIPv4(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &p : parts) {
        if (p.isEmpty() || p.size() > 3 || (p.size() > 1 && p.startsWith(QLatin1Char('0'))))
            return false;
        bool ok = false;
        const int v = p.toInt(&ok, 10);
        // toInt() accepts a sign, so "+5" would pass as 5 without the test of the first character.
        if (!ok || v < 0 || v > 255 || !p.at(0).isDigit())
            return false;
    }
    return true;
}

std::optional<DeviceTarget> DeviceTarget::parse(const QString &text)
{
    DeviceTarget t;
    t.text = text;
    if (isDottedIPv4(text.trimmed())) {
        t.address = text.trimmed();
        return t;
    }
    t.mac = parseMacSpelling(text);
    if (!t.mac)
        return std::nullopt;
    return t;
}
