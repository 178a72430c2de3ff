#pragma once
// Signals of the system (SIGTERM, SIGINT, ...) as a Qt signal on the event
// loop. The handler only writes the signal's number to a socket pair that
// the loop watches and keeps errno as it found it; whatever the program
// does about the signal happens in the slot. On Windows the console's
// events (Ctrl+C, Ctrl+Break, closing the console, logging off, shutting
// down) and a window session's end come as SIGINT and SIGTERM the same way.

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>

#include <csignal>

class QSocketNotifier;
class QWinEventNotifier;

class SignalNotifier : public QObject
{
    Q_OBJECT
public:
    // One instance per process. When the socket pair cannot be made, the
    // handlers stay as they were.
    explicit SignalNotifier(const QList<int> &signalNumbers, QObject *parent = nullptr);
    // Puts the handlers found back.
    ~SignalNotifier() override;

    // What ends a window program: a kill, Ctrl+C, the session's end (and
    // the terminal's hang-up where there is one).
    static QList<int> terminationSignals();

#ifdef Q_OS_WIN
    // The console's handler as the system calls it, on a thread of its own
    // (type: CTRL_C_EVENT, ...): true when the event was the program's to
    // handle. Open for the tests, which can raise only Ctrl+C and Break.
    static bool consoleEvent(unsigned long type);
#endif

signals:
    // Once for each signal that came.
    void received(int signalNumber);

private:
#ifdef Q_OS_WIN
    class SessionEndFilter : public QAbstractNativeEventFilter
    {
    public:
        explicit SessionEndFilter(SignalNotifier *notifier) : m_notifier(notifier) {}
        bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    private:
        SignalNotifier *m_notifier;
        // Every top-level window gets the message; the slot runs once.
        bool m_ended = false;
    };

    void readEvents();

    QWinEventNotifier *m_notifier = nullptr;
    SessionEndFilter m_sessionEnd{this};
    bool m_filtering = false;
#else
    void readPipe();

    struct Handled
    {
        int signalNumber;
        struct sigaction before;
    };
    QList<Handled> m_handled;
    int m_readEnd = -1;
    QSocketNotifier *m_notifier = nullptr;
#endif
};
