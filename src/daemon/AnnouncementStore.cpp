/*
 * Keeps the topic lists per MAC in memory and exchanges them with a JSON file of the form
 * {"announced": {MAC: [topic, ...]}}. load replaces the map, set changes only memory, and a change
 * lasts only once the caller runs save.
 */
#include "AnnouncementStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

bool AnnouncementStore::load(QString *error)
{
    // Cleared first, so a failure below leaves an empty store.
    m_topics.clear();
    QFile f(m_path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    // Broken JSON yields a null document and ends in the same error as a missing key.
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    const QJsonValue announced = doc.object().value(QStringLiteral("announced"));
    if (!announced.isObject()) {
        *error = QStringLiteral("no \"announced\" object");
        return false;
    }
    const QJsonObject devices = announced.toObject();
    for (auto it = devices.begin(); it != devices.end(); ++it) {
        QStringList topics;
        for (const QJsonValue &t : it.value().toArray()) {
            if (t.isString())
                topics << t.toString();
        }
        m_topics.insert(it.key(), topics);
    }
    return true;
}

bool AnnouncementStore::save(QString *error) const
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QJsonObject devices;
    for (auto it = m_topics.begin(); it != m_topics.end(); ++it)
        devices.insert(it.key(), QJsonArray::fromStringList(it.value()));
    // The former file stays in place until commit replaces it.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = f.errorString();
        return false;
    }
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("announced"), devices}}).toJson());
    if (!f.commit()) {
        *error = f.errorString();
        return false;
    }
    return true;
}

bool AnnouncementStore::set(const QString &mac, const QStringList &topics)
{
    // value() gives an empty list for an unknown MAC too, so contains must tell the two apart.
    if (m_topics.contains(mac) && m_topics.value(mac) == topics)
        return false;
    m_topics.insert(mac, topics);
    return true;
}
