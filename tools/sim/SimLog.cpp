/*
 * Builds a JSON object for each traced frame or event and appends it as one line to the log file.
 * Both public writers stamp the time in UTC and hand compact text to write(). open() has to come
 * first: until it has opened a file, frame() and event() return at once.
 */
#include "SimLog.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace sim {

bool TSimLog::open(const QString &path, QString *error)
{
    // An empty path counts as success. m_file stays closed, and that closed state is what switches
    // the log off.
    if (path.isEmpty())
        return true;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        if (error)
            *error = m_file.errorString();
        return false;
    }
    return true;
}

void TSimLog::frame(const QString &transport, const QString &dir, quint16 localPort, const QString &peer,
                    const QString &hex, const QString &meaning)
{
    if (!m_file.isOpen())
        return;
    QJsonObject o;
    o.insert(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    o.insert(QStringLiteral("transport"), transport);
    o.insert(QStringLiteral("dir"), dir);
    o.insert(QStringLiteral("port"), int(localPort));
    o.insert(QStringLiteral("peer"), peer);
    o.insert(QStringLiteral("hex"), hex);
    o.insert(QStringLiteral("meaning"), meaning);
    write(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void TSimLog::event(const QString &meaning)
{
    if (!m_file.isOpen())
        return;
    QJsonObject o;
    o.insert(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    o.insert(QStringLiteral("transport"), QStringLiteral("sim"));
    o.insert(QStringLiteral("meaning"), meaning);
    write(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void TSimLog::write(const QByteArray &line)
{
    m_file.write(line);
    // Compact JSON holds no line break of its own, so this newline is what separates two records.
    m_file.write("\n");
    m_file.flush();
}

} // namespace sim
