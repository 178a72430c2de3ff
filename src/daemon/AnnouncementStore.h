#pragma once
// The small state file of what the bridge announced to Home Assistant: per
// device MAC the discovery topics it published. A device no longer bridged
// has its configs cleared from it, also after a restart.

#include <QMap>
#include <QString>
#include <QStringList>

class AnnouncementStore
{
public:
    explicit AnnouncementStore(const QString &path) : m_path(path) {}

    QString path() const { return m_path; }
    // A missing file is an empty store; a broken one is an error (and empty).
    bool load(QString *error);
    bool save(QString *error) const;

    QStringList macs() const { return m_topics.keys(); }
    QStringList topics(const QString &mac) const { return m_topics.value(mac); }
    // True when that changed the store.
    bool set(const QString &mac, const QStringList &topics);
    bool remove(const QString &mac) { return m_topics.remove(mac) > 0; }

private:
    QString m_path;
    QMap<QString, QStringList> m_topics;
};
