#pragma once
// Signals of the system (SIGTERM, SIGINT, ...) as a Qt signal on the event
// loop. The handler only writes the signal's number to a socket pair that
// the loop watches and keeps errno as it found it; whatever the program
// does about the signal happens in the slot.

#include <QList>
#include <QObject>

#include <csignal>
#include <initializer_list>

class QSocketNotifier;

class SignalNotifier : public QObject
{
    Q_OBJECT
public:
    // One instance per process. When the socket pair cannot be made, the
    // handlers stay as they were.
    explicit SignalNotifier(std::initializer_list<int> signalNumbers, QObject *parent = nullptr);
    // Puts the handlers found back.
    ~SignalNotifier() override;

signals:
    // Once for each signal that came.
    void received(int signalNumber);

private:
    void readPipe();

    struct Handled
    {
        int signalNumber;
        struct sigaction before;
    };
    QList<Handled> m_handled;
    int m_readEnd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
