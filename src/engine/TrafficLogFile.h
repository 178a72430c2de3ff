#pragma once
// A --traffic-log file: one trafficLogLine a frame, appended and flushed as
// the frame passes, so that the file is complete up to the last frame even
// when the program is killed. A new file is made readable by its owner only.

#include "TrafficLogLine.h"

#include <QFile>
#include <QObject>
#include <QString>

class TrafficLogFile : public QObject
{
    Q_OBJECT
public:
    explicit TrafficLogFile(QObject *parent = nullptr);
    ~TrafficLogFile() override;

    // Opens path for appending; false with the reason (without the path) in
    // *error when it cannot be opened (a folder, no such folder, no permission).
    bool open(const QString &path, QString *error);
    bool isOpen() const { return m_file.isOpen(); }
    QString fileName() const { return m_file.fileName(); }
    // False once a line could not be written; errorString() says why.
    bool ok() const { return m_ok; }
    QString errorString() const { return m_file.errorString(); }

public slots:
    void write(const TrafficFrame &frame);

private:
    QFile m_file;
    bool m_ok = true;
};
