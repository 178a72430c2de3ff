#include "DeviceFinder.h"

#include "CtlContext.h"
#include "DeviceEngine.h"
#include "protocol/udpframes.h"

namespace {

// Announcements that arrive right at the window's end still count.
constexpr int GraceMs = 100;

} // namespace

DeviceFinder::DeviceFinder(CtlContext &context, QObject *parent) : QObject(parent), FContext(context)
{
    FDeadline.setSingleShot(true);
    connect(&FDeadline, &QTimer::timeout, this, &DeviceFinder::giveUp);
}

void DeviceFinder::find(const DeviceTarget &target)
{
    FTarget = target;
    QString error;
    if (!FContext.openUdp(&error)) {
        emit failed(ExitCode::LocalError, error);
        return;
    }
    Discovery &search = FContext.engine().discovery();
    connect(&search, &Discovery::announcementReceived, this, &DeviceFinder::onAnnouncement, Qt::UniqueConnection);
    FActive = true;
    if (!search.startSearch()) {
        FActive = false;
        search.stop();
        emit failed(ExitCode::LocalError, FContext.sendFailureText());
        return;
    }
    FDeadline.start(FContext.collectMs + GraceMs);
}

void DeviceFinder::onAnnouncement(int index)
{
    if (!FActive)
        return;
    const QByteArray &a = FContext.engine().discovery().announcements().at(index);
    const TBuf6 mac = AnnounceMAC(a);
    const QString address = AnnounceIP(a);
    const bool match = FTarget.isMac() ? mac == *FTarget.mac : address == FTarget.address;
    if (!match)
        return;
    FActive = false;
    FDeadline.stop();
    FContext.engine().discovery().stop();
    emit found(Found{address, mac});
}

void DeviceFinder::giveUp()
{
    if (!FActive)
        return;
    FActive = false;
    FContext.engine().discovery().stop();
    emit failed(ExitCode::NotFound,
                FContext.texts().text("lang_Cli_NotFound").arg(FTarget.text).arg(FContext.collectMs));
}
