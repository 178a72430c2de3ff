#pragma once
// Reading a simulator's --log trace (one JSON object per line) in the
// end-to-end programs that drive the real main window.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct TTraceLine
{
    QString transport; // udp, tcp or sim
    QString dir;       // in or out
    int port = 0;
    QStringList hex;   // one upper-case byte a token
    QString meaning;
};

// Every line of a trace as its JSON object, in order.
inline QJsonArray ReadTraceJson(const QString &path)
{
    QJsonArray lines;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (!line.isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    }
    return lines;
}

inline QList<TTraceLine> ReadTrace(const QString &path)
{
    QList<TTraceLine> lines;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    while (!f.atEnd()) {
        const QByteArray raw = f.readLine().trimmed();
        if (raw.isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(raw).object();
        TTraceLine l;
        l.transport = o.value(QStringLiteral("transport")).toString();
        l.dir = o.value(QStringLiteral("dir")).toString();
        l.port = o.value(QStringLiteral("port")).toInt();
        l.hex = o.value(QStringLiteral("hex")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        l.meaning = o.value(QStringLiteral("meaning")).toString();
        lines << l;
    }
    return lines;
}

inline QString HexTokens(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Index of the first line at or after From that Match accepts; -1 when none.
inline int FindLine(const QList<TTraceLine> &lines, const std::function<bool(const TTraceLine &)> &Match,
                    int From = 0)
{
    for (int i = qMax(0, From); i < lines.size(); ++i) {
        if (Match(lines.at(i)))
            return i;
    }
    return -1;
}

inline bool IsTcp(const TTraceLine &l, const QString &dir, const QByteArray &bytes)
{
    return l.transport == QLatin1String("tcp") && l.dir == dir && l.hex.join(QLatin1Char(' ')) == HexTokens(bytes);
}

// A configuration frame (UDP 1901, in) with this command byte addressed to
// this MAC: bytes 3 to 8 of the frame.
inline bool IsParamFrameFor(const TTraceLine &l, quint8 command, const QByteArray &mac)
{
    if (l.transport != QLatin1String("udp") || l.dir != QLatin1String("in") || l.port != 1901 || l.hex.size() < 9)
        return false;
    return l.hex.at(2) == HexTokens(QByteArray(1, char(command))) && l.hex.mid(3, 6).join(QLatin1Char(' ')) == HexTokens(mac);
}
