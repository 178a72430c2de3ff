/*
 * Runs one search on the engine's Discovery and turns the device list it leaves into the command's
 * result. start() only opens UDP, connects and sends; it returns while the search goes on.
 * checkEnded() then runs from the event loop, and calls report() once the search neither collects
 * nor reads.
 */
#include "SearchCommand.h"

#include "AddressMarksView.h"
#include "CtlContext.h"
#include "DeviceEngine.h"
#include "RecordView.h"

#include <QJsonArray>
#include <QTimer>

void SearchCommand::start()
{
    QString error;
    if (!context().openUdp(&error)) {
        fail(ExitCode::LocalError, error);
        return;
    }
    Discovery &search = context().engine().discovery();
    // Connected before startSearch(), so that a change signalled during that call is not missed.
    connect(&search, &Discovery::searchingChanged, this, [this](bool searching) {
        // The loop stops its timer right after it says so.
        if (!searching)
            QTimer::singleShot(0, this, &SearchCommand::checkEnded);
    });
    if (!search.startSearch()) {
        search.stop();
        fail(ExitCode::LocalError, context().sendFailureText());
    }
}

void SearchCommand::checkEnded()
{
    const Discovery &search = context().engine().discovery();
    if (search.isCollecting() || search.isReading())
        return; // a reply time-out: the read loop goes on
    report();
}

void SearchCommand::report()
{
    const DeviceList &devices = context().engine().devices();
    // marks runs parallel to devices: the loop below pairs entry i of both, so the list must not
    // change in between.
    const QList<AddressMarks> marks = AddressCheck::assess(devices, context().localInterfaces());
    const int conflicts = AddressCheck::conflictCount(devices, marks);
    CommandResult result;
    QJsonArray list;
    result.lines << listedDeviceHeader();
    for (int i = 0; i < devices.count(); ++i) {
        QJsonObject device = listedDeviceJson(devices.at(i));
        addAddressMarksJson(device, devices.at(i), marks.at(i), devices);
        list.append(device);
        result.lines << listedDeviceLine(devices.at(i), context().texts()) + addressMarksSuffix(marks.at(i));
    }
    result.json.insert(QStringLiteral("devices"), list);
    result.json.insert(QStringLiteral("conflicts"), conflicts);
    // The JSON keeps its empty array and conflict count; lines holds just the table header here,
    // which would head nothing.
    if (devices.count() == 0) {
        result.code = ExitCode::NotFound;
        result.error = text("lang_Cli_NothingFound");
        result.lines.clear();
    } else {
        result.lines << addressMarkLines(devices, marks, context().texts());
        result.lines << text("lang_Cli_Found").arg(devices.count());
        if (conflicts > 0)
            result.lines << text("lang_Cli_AddrConflicts").arg(conflicts);
    }
    finish(result);
}
