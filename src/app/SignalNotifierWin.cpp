#include "SignalNotifier.h"

#include <QCoreApplication>
#include <QWinEventNotifier>

#include <atomic>

#include <windows.h>

namespace {

// The console's handler runs on a thread of its own that the system makes
// and gets nothing but the event's type, so what it reaches is here. The
// events are made once and live as long as the process.
struct ConsoleChannel
{
    HANDLE wake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE loopDone = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<unsigned> handled{0};
    std::atomic<unsigned> pending{0};
};
static_assert(std::atomic<unsigned>::is_always_lock_free);

ConsoleChannel &channel()
{
    static ConsoleChannel c;
    return c;
}

unsigned bitOf(int signalNumber)
{
    return signalNumber > 0 && signalNumber < 32 ? 1u << signalNumber : 0;
}

// Windows ends the process as soon as the handler returns from these three,
// so it waits (within the system's five seconds) until the loop is done.
constexpr DWORD EndingWaitMs = 4500;

BOOL WINAPI onConsoleEvent(DWORD type)
{
    return SignalNotifier::consoleEvent(type);
}

} // namespace

bool SignalNotifier::consoleEvent(unsigned long type)
{
    ConsoleChannel &c = channel();
    const bool ending = type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT;
    const int signalNumber = ending ? SIGTERM : SIGINT;
    if (!(c.handled.load() & bitOf(signalNumber)))
        return false;
    c.pending.fetch_or(bitOf(signalNumber));
    ::SetEvent(c.wake);
    if (ending)
        ::WaitForSingleObject(c.loopDone, EndingWaitMs);
    return true;
}

SignalNotifier::SignalNotifier(const QList<int> &signalNumbers, QObject *parent) : QObject(parent)
{
    ConsoleChannel &c = channel();
    Q_ASSERT(c.handled.load() == 0);
    if (!c.wake || !c.loopDone)
        return;
    unsigned handled = 0;
    for (const int s : signalNumbers)
        handled |= bitOf(s);
    ::ResetEvent(c.loopDone);
    c.pending.store(0);
    c.handled.store(handled);
    m_notifier = new QWinEventNotifier(c.wake, this);
    connect(m_notifier, &QWinEventNotifier::activated, this, &SignalNotifier::readEvents);
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    // A window gets the end of the session as a message, not as a console event.
    if ((handled & bitOf(SIGTERM)) && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(&m_sessionEnd);
        m_filtering = true;
    }
}

SignalNotifier::~SignalNotifier()
{
    if (!m_notifier)
        return;
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(&m_sessionEnd);
    ConsoleChannel &c = channel();
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    c.handled.store(0);
    ::SetEvent(c.loopDone);
}

QList<int> SignalNotifier::terminationSignals()
{
    return {SIGTERM, SIGINT};
}

void SignalNotifier::readEvents()
{
    const unsigned pending = channel().pending.exchange(0);
    for (int s = 1; s < 32; ++s) {
        if (pending & bitOf(s))
            emit received(s);
    }
}

bool SignalNotifier::SessionEndFilter::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG *msg = static_cast<const MSG *>(message);
    // The process may be ended once this message is answered: what the slot
    // does (closing the windows, saving) happens before, on this very call.
    if (msg->message == WM_ENDSESSION && msg->wParam && !m_ended) {
        m_ended = true;
        emit m_notifier->received(SIGTERM);
    }
    return false;
}
