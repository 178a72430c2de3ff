#pragma once
// Reads a connected controller's inputs again and again at a set interval,
// so that indicators follow inputs that change on their own. It rides on an
// IoSession: a tick sends one input read only while nothing else waits for a
// reply, so a slow device never gets a backlog of reads. An upgrade pauses
// it; a closed or failed link stops it for good (start it again after the
// next connect). The replies arrive as the session's own inputsChanged.

#include <QObject>
#include <QTimer>

class IoSession;

class InputWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int MinIntervalMs = 250;
    static constexpr int MaxIntervalMs = 60000;
    static constexpr int DefaultIntervalMs = 1000;

    // Any interval the user may have written, brought into the range.
    static int clampInterval(qint64 ms);

    explicit InputWatch(IoSession &session, QObject *parent = nullptr);

    int interval() const { return m_intervalTimer.interval(); }
    // Clamped; a running watch keeps its rhythm from the next tick on.
    void setInterval(int ms);

    // Starts ticking; false, and nothing starts, without a connected link.
    bool start();
    void stop();
    bool isRunning() const { return m_intervalTimer.isActive(); }

    // While paused, ticks send nothing; the watch still stops on a closed
    // link. Pausing twice needs one resume.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }

    // True only while a tick hands its read to the session: whoever shows
    // the session's traffic can tell the watch's own reads from the user's.
    bool isSending() const { return m_sending; }

    // Reads sent since the watch was made, and ticks that found a request
    // still unanswered and let it be.
    int readsSent() const { return m_readsSent; }
    int ticksSkipped() const { return m_ticksSkipped; }

public slots:
    // The timer's end; public so that tests need not wait for it.
    void tick();

signals:
    void runningChanged(bool running);
    void pausedChanged(bool paused);

private:
    void onLinkState();

    IoSession &m_session;
    QTimer m_intervalTimer{this};
    bool m_paused = false;
    bool m_sending = false;
    int m_readsSent = 0;
    int m_ticksSkipped = 0;
};
