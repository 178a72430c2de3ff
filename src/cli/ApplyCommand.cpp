/*
 * Turns a plan file into a chain of set and io commands and runs them strictly one after another.
 * parsePlan checks the whole file first, and start keeps the result and enters the loop.
 * nextDevice and nextStep walk the plan with the m_device and m_step indexes; each step is a child
 * command whose finished signal leads through stepFinished to the next step or to deviceFinished.
 * A failed step ends its device only, and the counters and report lines gathered on the way become
 * the one final result.
 */
#include "ApplyCommand.h"

#include "CtlContext.h"
#include "IoRequestParser.h"
#include "DeviceTarget.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Brings a JSON scalar to the spelling the command line would use, so both go through the same
// checks: true becomes "on", 8080 becomes "8080". Null, arrays and objects come out as an empty
// string.
QString jsonScalarText(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool() ? QStringLiteral("on") : QStringLiteral("off");
    // Twelve significant digits print whole numbers up to that length without an exponent, so
    // 65535 stays "65535".
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 12);
    return v.toString();
}

} // namespace

// Stops at the first problem and returns nothing, with its place in *error, such as
// "devices[0].steps[2]: ...". The indexes count from 0. *error is left untouched on success.
std::optional<QList<PlanDevice>> parsePlan(const QByteArray &json, const CtlTexts &texts, QString *error)
{
    const auto bad = [error](const QString &why) {
        *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull())
        return bad(QStringLiteral("JSON error at byte %1: %2").arg(parseError.offset).arg(parseError.errorString()));
    // Qt's JSON getters give empty values on a wrong type, so a top-level array or a "devices"
    // that is no list ends up in the same error below.
    const QJsonArray devices = doc.object().value(QStringLiteral("devices")).toArray();
    if (!doc.isObject() || devices.isEmpty())
        return bad(QStringLiteral("it needs an object with a non-empty \"devices\" list"));
    QList<PlanDevice> plan;
    for (int d = 0; d < devices.size(); ++d) {
        const QJsonObject device = devices.at(d).toObject();
        const QString where = QStringLiteral("devices[%1]").arg(d);
        const QString macText = device.value(QStringLiteral("mac")).toString();
        PlanDevice pd;
        const std::optional<Bytes6> mac = parseMacSpelling(macText);
        if (!mac)
            return bad(QStringLiteral("%1: \"mac\" is missing or not a MAC address").arg(where));
        pd.target.mac = mac;
        pd.target.text = macText;
        const QJsonArray steps = device.value(QStringLiteral("steps")).toArray();
        if (steps.isEmpty())
            return bad(QStringLiteral("%1: \"steps\" is missing or empty").arg(where));
        for (int s = 0; s < steps.size(); ++s) {
            const QString at = QStringLiteral("%1.steps[%2]").arg(where).arg(s);
            const QJsonObject step = steps.at(s).toObject();
            PlanStep ps;
            // "set" is looked for first, so a step holding both keys is a set step and its "io" is
            // not read.
            if (step.contains(QStringLiteral("set"))) {
                ps.kind = PlanStep::Kind::Set;
                const QJsonObject fields = step.value(QStringLiteral("set")).toObject();
                if (fields.isEmpty())
                    return bad(QStringLiteral("%1: \"set\" needs an object of fields").arg(at));
                QStringList shown;
                // QJsonObject iterates in key order, not in the order of the file: "name" before
                // "dhcp" in the plan is still shown dhcp first. The write is not affected, since
                // each key names a different field.
                for (auto it = fields.begin(); it != fields.end(); ++it) {
                    const SettingChange change{it.key(), jsonScalarText(it.value())};
                    const QString problem = checkSettingChange(change, texts);
                    if (!problem.isEmpty())
                        return bad(QStringLiteral("%1: %2").arg(at, problem));
                    ps.changes << change;
                    // The password is shown by its field name alone, because this text goes into
                    // the printed lines and the JSON report.
                    shown << (change.field == QLatin1String("password") ? change.field : change.field + QLatin1Char('=') + change.value);
                }
                // Anything but a JSON true, the string "true" included, leaves save off.
                ps.save = step.value(QStringLiteral("save")).toBool(false);
                ps.text = QStringLiteral("set %1%2").arg(shown.join(QLatin1Char(' ')), ps.save ? QStringLiteral(" --save") : QString());
            } else if (step.contains(QStringLiteral("io"))) {
                ps.kind = PlanStep::Kind::Io;
                const QJsonValue io = step.value(QStringLiteral("io"));
                QStringList words;
                // A string is split at blanks, with runs of blanks counting as one. The list form
                // keeps each entry as one word, so an entry may contain blanks, and a true in it
                // becomes "on".
                if (io.isString()) {
                    words = io.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
                } else {
                    for (const QJsonValue &w : io.toArray())
                        words << jsonScalarText(w);
                }
                QString problem;
                const std::optional<IoRequest> request = parseIoStep(words, &problem);
                if (!request)
                    return bad(QStringLiteral("%1: %2").arg(at, problem));
                // The next step starts only when the current one has finished, so a watch would
                // hold up the rest of the plan for good.
                if (request->action == IoRequest::Action::Watch)
                    return bad(QStringLiteral("%1: watch runs until stopped and cannot be a step").arg(at));
                ps.io = *request;
                ps.text = QStringLiteral("io %1").arg(words.join(QLatin1Char(' ')));
            } else {
                return bad(QStringLiteral("%1: a step is {\"set\": {...}} or {\"io\": \"...\"}").arg(at));
            }
            pd.steps << ps;
        }
        plan << pd;
    }
    return plan;
}

ApplyCommand::ApplyCommand(CtlContext &context, const QString &planFile, QObject *parent)
    : Command(context, parent), m_planFile(planFile)
{
}

// An unreadable file ends as LocalError and a bad plan as Usage, both before any step command
// exists.
void ApplyCommand::start()
{
    QFile file(m_planFile);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(ExitCode::LocalError, text("lang_Cli_FileUnreadable").arg(m_planFile, file.errorString()));
        return;
    }
    QString error;
    const std::optional<QList<PlanDevice>> plan = parsePlan(file.readAll(), context().texts(), &error);
    if (!plan) {
        fail(ExitCode::Usage, text("lang_Cli_PlanInvalid").arg(m_planFile, error));
        return;
    }
    m_plan = *plan;
    nextDevice();
}

// Starts the device after the current one. m_device begins at -1, so the first call lands on
// device 0; past the last device it builds the final result instead.
void ApplyCommand::nextDevice()
{
    ++m_device;
    if (m_device >= m_plan.size()) {
        CommandResult result;
        // Stays Done when no device failed; otherwise it is the code of the first device that did.
        result.code = m_firstFailure;
        // Counts devices, not steps: three devices with one failed give done 2 and failed 1.
        const int done = int(m_plan.size()) - m_failed;
        result.json.insert(QStringLiteral("devices"), m_devices);
        result.json.insert(QStringLiteral("done"), done);
        result.json.insert(QStringLiteral("failed"), m_failed);
        result.lines = m_lines;
        result.lines << text("lang_Cli_PlanDone").arg(done).arg(m_failed);
        if (m_failed > 0)
            result.error = text("lang_Cli_PlanDone").arg(done).arg(m_failed);
        finish(result);
        return;
    }
    // Step position and step report belong to one device and start afresh here, while m_lines and
    // m_devices grow over the whole plan.
    m_step = 0;
    m_steps = QJsonArray();
    // The MAC can be dereferenced because parsePlan rejects a device without one.
    m_lines << QStringLiteral("%1:").arg(macText(*m_plan.at(m_device).target.mac));
    nextStep();
}

// Runs the step at m_step, or closes the device once its steps are used up. A default
// CommandResult has the code Done and so stands for success.
void ApplyCommand::nextStep()
{
    const PlanDevice &device = m_plan.at(m_device);
    if (m_step >= device.steps.size()) {
        deviceFinished(CommandResult());
        return;
    }
    const PlanStep &step = device.steps.at(m_step);
    Command *command = nullptr;
    if (step.kind == PlanStep::Kind::Set)
        command = new SetCommand(context(), device.target, step.changes, step.save, this);
    else
        command = new IoCommand(context(), device.target, step.io, this);
    // Connected before start, since a command may finish inside start. The command is still
    // emitting when this runs, so it must be deleted later and not at once.
    connect(command, &Command::finished, this, [this, command](const CommandResult &result) {
        command->deleteLater();
        stepFinished(result);
    });
    command->start();
}

// Records the step in both reports, then either moves on or ends the device, leaving its remaining
// steps unrun and out of the report.
void ApplyCommand::stepFinished(const CommandResult &result)
{
    const PlanStep &step = m_plan.at(m_device).steps.at(m_step);
    // Begins with the step command's own JSON, so "step", "ok" and "error" replace entries of the
    // same name.
    QJsonObject s = result.json;
    s.insert(QStringLiteral("step"), step.text);
    s.insert(QStringLiteral("ok"), result.ok());
    if (!result.ok())
        s.insert(QStringLiteral("error"), result.error);
    m_steps.append(s);
    // Only the first line of the step's output is shown; value(0) gives an empty string when there
    // is none.
    m_lines << QStringLiteral("  %1: %2").arg(step.text, result.ok() ? result.lines.value(0) : result.error);
    if (!result.ok()) {
        deviceFinished(result);
        return;
    }
    ++m_step;
    nextStep();
}

// Called for every device that ends, with a result that is ok when all its steps went through.
void ApplyCommand::deviceFinished(const CommandResult &failure)
{
    QJsonObject d{{QStringLiteral("mac"), macText(*m_plan.at(m_device).target.mac)},
                  {QStringLiteral("ok"), failure.ok()},
                  {QStringLiteral("exit"), int(failure.code)},
                  {QStringLiteral("steps"), m_steps}};
    if (!failure.ok()) {
        d.insert(QStringLiteral("error"), failure.error);
        ++m_failed;
        // Later failures do not replace the code: devices ending with 3 and then 1 make the exit
        // code 3.
        if (m_firstFailure == ExitCode::Done)
            m_firstFailure = failure.code;
    }
    m_devices.append(d);
    // Frames and the I/O link of this device are done before the next one.
    QMetaObject::invokeMethod(this, &ApplyCommand::nextDevice, Qt::QueuedConnection);
}
