#pragma once
// SIGTERM, SIGINT and SIGHUP as a Qt signal: a system shutdown, the session
// ending or a kill then close the windows the normal way, so nothing the
// user added is lost. The handler only writes a byte to a pipe that the
// event loop watches.

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // One instance per process. When the pipe cannot be made, the default
    // handlers stay.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void requested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};
