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
    // One instance per process; false from ok() when the pipe or the
    // handlers could not be set up (the default handlers stay).
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    bool ok() const { return FNotifier != nullptr; }

signals:
    void requested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *FNotifier = nullptr;
};
