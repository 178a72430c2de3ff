/*
 * Runs one search on the engine's shared Discovery and reports its outcome as a single found() or
 * failed() signal. find() opens UDP, starts the search and arms a timer; then either a matching
 * announcement or the timer ends it. m_active marks the time in between, and whichever handler
 * comes first clears it, so the other does nothing.
 */
#include "DeviceFinder.h"

#include "CtlContext.h"
#include "DeviceEngine.h"
#include "protocol/udpframes.h"

namespace {

// Announcements that arrive right at the window's end still count.
constexpr int GraceMs = 100;

} // namespace

DeviceFinder::DeviceFinder(CtlContext &context, QObject *parent) : QObject(parent), m_context(context)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &DeviceFinder::giveUp);
}

void DeviceFinder::find(const DeviceTarget &target)
{
    m_target = target;
    QString error;
    if (!m_context.openUdp(&error)) {
        emit failed(ExitCode::LocalError, error);
        return;
    }
    Discovery &search = m_context.engine().discovery();
    // Discovery outlives a single search, so a repeated find() would otherwise connect twice and
    // handle each announcement twice.
    connect(&search, &Discovery::announcementReceived, this, &DeviceFinder::onAnnouncement, Qt::UniqueConnection);
    // Set before the search starts, so that an announcement delivered during startSearch() is not
    // dropped.
    m_active = true;
    if (!search.startSearch()) {
        m_active = false;
        search.stop();
        emit failed(ExitCode::LocalError, m_context.sendFailureText());
        return;
    }
    // With a collectMs of 3000 the timer fires after 3100 ms, while the message in giveUp() still
    // names 3000.
    m_deadline.start(m_context.collectMs + GraceMs);
}

void DeviceFinder::onAnnouncement(int index)
{
    if (!m_active)
        return;
    const QByteArray &a = m_context.engine().discovery().announcements().at(index);
    const Bytes6 mac = announceMac(a);
    const QString address = announceIp(a);
    const bool match = m_target.isMac() ? mac == *m_target.mac : address == m_target.address;
    if (!match)
        return;
    // The search is closed down before found() is emitted, so a receiver may go on to use the
    // engine straight away.
    m_active = false;
    m_deadline.stop();
    m_context.engine().discovery().stop();
    emit found(Found{address, mac});
}

void DeviceFinder::giveUp()
{
    if (!m_active)
        return;
    m_active = false;
    m_context.engine().discovery().stop();
    emit failed(ExitCode::NotFound,
                m_context.texts().text("lang_Cli_NotFound").arg(m_target.text).arg(m_context.collectMs));
}
