#include "SearchCommand.h"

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
    CommandResult result;
    QJsonArray list;
    result.lines << ListedDeviceHeader();
    for (int i = 0; i < devices.count(); ++i) {
        list.append(ListedDeviceJson(devices.at(i)));
        result.lines << ListedDeviceLine(devices.at(i), context().texts());
    }
    result.json.insert(QStringLiteral("devices"), list);
    if (devices.count() == 0) {
        result.code = ExitCode::NotFound;
        result.error = text("lang_Cli_NothingFound");
        result.lines.clear();
    } else {
        result.lines << text("lang_Cli_Found").arg(devices.count());
    }
    finish(result);
}
