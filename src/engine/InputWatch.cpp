#include "InputWatch.h"

#include "IoSession.h"

#include <algorithm>

int InputWatch::clampInterval(qint64 ms)
{
    return int(std::clamp(ms, qint64(MinIntervalMs), qint64(MaxIntervalMs)));
}

InputWatch::InputWatch(IoSession &session, QObject *parent) : QObject(parent), FSession(session)
{
    FTimer.setObjectName(QStringLiteral("tmr_InputWatch"));
    FTimer.setInterval(DefaultIntervalMs);
    connect(&FTimer, &QTimer::timeout, this, &InputWatch::tick);
    connect(&FSession, &IoSession::linkStateChanged, this, &InputWatch::onLinkState);
}

void InputWatch::setInterval(int ms)
{
    FTimer.setInterval(clampInterval(ms));
}

bool InputWatch::start()
{
    if (!FSession.isConnected())
        return false;
    if (FTimer.isActive())
        return true;
    FTimer.start();
    emit runningChanged(true);
    return true;
}

void InputWatch::stop()
{
    if (!FTimer.isActive())
        return;
    FTimer.stop();
    emit runningChanged(false);
}

void InputWatch::pause()
{
    if (FPaused)
        return;
    FPaused = true;
    emit pausedChanged(true);
}

void InputWatch::resume()
{
    if (!FPaused)
        return;
    FPaused = false;
    emit pausedChanged(false);
}

void InputWatch::onLinkState()
{
    // Connecting again also counts as an end: that is a new link.
    if (!FSession.isConnected())
        stop();
}

void InputWatch::tick()
{
    if (!FTimer.isActive() || FPaused || !FSession.isConnected())
        return;
    // The read sequence or the user's own request is still out: this tick
    // lets it be instead of stacking a read behind it.
    if (FSession.replyTimerActive() || FSession.readSequenceRunning()) {
        ++FTicksSkipped;
        return;
    }
    FSending = true;
    FSession.readInputs();
    FSending = false;
    ++FReadsSent;
}
