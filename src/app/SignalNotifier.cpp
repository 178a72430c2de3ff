#include "SignalNotifier.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A handler gets nothing but the signal's number, so the end it writes to
// has to be where it can reach it; a lock-free atomic may be read there.
std::atomic<int> WriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void onSignal(int signalNumber)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe means requests are already waiting.
    [[maybe_unused]] const ssize_t n = ::write(WriteEnd.load(), &byte, 1);
    errno = saved;
}

} // namespace

SignalNotifier::SignalNotifier(const QList<int> &signalNumbers, QObject *parent) : QObject(parent)
{
    Q_ASSERT(WriteEnd.load() == -1);
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return;
    m_readEnd = ends[1];
    WriteEnd.store(ends[0]);
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalNotifier::readPipe);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : signalNumbers) {
        Handled handled = {s, {}};
        if (::sigaction(s, &action, &handled.before) == 0)
            m_handled << handled;
    }
}

SignalNotifier::~SignalNotifier()
{
    if (!m_notifier)
        return;
    for (const Handled &h : std::as_const(m_handled))
        ::sigaction(h.signalNumber, &h.before, nullptr);
    ::close(WriteEnd.exchange(-1));
    ::close(m_readEnd);
}

QList<int> SignalNotifier::terminationSignals()
{
    return {SIGTERM, SIGINT, SIGHUP};
}

void SignalNotifier::readPipe()
{
    unsigned char byte = 0;
    while (::read(m_readEnd, &byte, 1) == 1)
        emit received(byte);
}
