#include "InputWatch.h"

#include "IoSession.h"

#include <algorithm>

int InputWatch::clampInterval(qint64 ms)
{
    return int(std::clamp(ms, qint64(MinIntervalMs), qint64(MaxIntervalMs)));
}

InputWatch::InputWatch(IoSession &session, QObject *parent) : QObject(parent), m_session(session)
{
    m_intervalTimer.setObjectName(QStringLiteral("tmr_InputWatch"));
    m_intervalTimer.setInterval(DefaultIntervalMs);
    connect(&m_intervalTimer, &QTimer::timeout, this, &InputWatch::tick);
    connect(&m_session, &IoSession::linkStateChanged, this, &InputWatch::onLinkState);
}

void InputWatch::setInterval(int ms)
{
    m_intervalTimer.setInterval(clampInterval(ms));
}

bool InputWatch::start()
{
    if (!m_session.isConnected())
        return false;
    if (m_intervalTimer.isActive())
        return true;
    m_intervalTimer.start();
    emit runningChanged(true);
    return true;
}

void InputWatch::stop()
{
    if (!m_intervalTimer.isActive())
        return;
    m_intervalTimer.stop();
    emit runningChanged(false);
}

void InputWatch::pause()
{
    if (m_paused)
        return;
    m_paused = true;
    emit pausedChanged(true);
}

void InputWatch::resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    emit pausedChanged(false);
}

void InputWatch::onLinkState()
{
    // Connecting again also counts as an end: that is a new link.
    if (!m_session.isConnected())
        stop();
}

void InputWatch::tick()
{
    if (!m_intervalTimer.isActive() || m_paused || !m_session.isConnected())
        return;
    // The read sequence or the user's own request is still out: this tick
    // lets it be instead of stacking a read behind it.
    if (m_session.replyTimerActive() || m_session.readSequenceRunning()) {
        ++m_ticksSkipped;
        return;
    }
    m_sending = true;
    m_session.readInputs();
    m_sending = false;
    ++m_readsSent;
}
