#include "ApplyCommand.h"

#include "CtlContext.h"
#include "IoRequestParser.h"
#include "DeviceTarget.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString jsonScalarText(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool() ? QStringLiteral("on") : QStringLiteral("off");
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 12);
    return v.toString();
}

} // namespace

std::optional<QList<PlanDevice>> ParsePlan(const QByteArray &json, const CtlTexts &texts, QString *error)
{
    const auto bad = [error](const QString &why) {
        *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull())
        return bad(QStringLiteral("JSON error at byte %1: %2").arg(parseError.offset).arg(parseError.errorString()));
    const QJsonArray devices = doc.object().value(QStringLiteral("devices")).toArray();
    if (!doc.isObject() || devices.isEmpty())
        return bad(QStringLiteral("it needs an object with a non-empty \"devices\" list"));
    QList<PlanDevice> plan;
    for (int d = 0; d < devices.size(); ++d) {
        const QJsonObject device = devices.at(d).toObject();
        const QString where = QStringLiteral("devices[%1]").arg(d);
        const QString macText = device.value(QStringLiteral("mac")).toString();
        PlanDevice pd;
        const std::optional<TBuf6> mac = ParseMacSpelling(macText);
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
            if (step.contains(QStringLiteral("set"))) {
                ps.kind = PlanStep::Kind::Set;
                const QJsonObject fields = step.value(QStringLiteral("set")).toObject();
                if (fields.isEmpty())
                    return bad(QStringLiteral("%1: \"set\" needs an object of fields").arg(at));
                QStringList shown;
                for (auto it = fields.begin(); it != fields.end(); ++it) {
                    const SettingChange change{it.key(), jsonScalarText(it.value())};
                    const QString problem = CheckSettingChange(change, texts);
                    if (!problem.isEmpty())
                        return bad(QStringLiteral("%1: %2").arg(at, problem));
                    ps.changes << change;
                    shown << (change.field == QLatin1String("password") ? change.field : change.field + QLatin1Char('=') + change.value);
                }
                ps.save = step.value(QStringLiteral("save")).toBool(false);
                ps.text = QStringLiteral("set %1%2").arg(shown.join(QLatin1Char(' ')), ps.save ? QStringLiteral(" --save") : QString());
            } else if (step.contains(QStringLiteral("io"))) {
                ps.kind = PlanStep::Kind::Io;
                const QJsonValue io = step.value(QStringLiteral("io"));
                QStringList words;
                if (io.isString()) {
                    words = io.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
                } else {
                    for (const QJsonValue &w : io.toArray())
                        words << jsonScalarText(w);
                }
                QString problem;
                const std::optional<IoRequest> request = ParseIoStep(words, &problem);
                if (!request)
                    return bad(QStringLiteral("%1: %2").arg(at, problem));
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
    : Command(context, parent), FPlanFile(planFile)
{
}

void ApplyCommand::start()
{
    QFile file(FPlanFile);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(ExitCode::LocalError, text("lang_Cli_FileUnreadable").arg(FPlanFile, file.errorString()));
        return;
    }
    QString error;
    const std::optional<QList<PlanDevice>> plan = ParsePlan(file.readAll(), context().texts(), &error);
    if (!plan) {
        fail(ExitCode::Usage, text("lang_Cli_PlanInvalid").arg(FPlanFile, error));
        return;
    }
    FPlan = *plan;
    nextDevice();
}

void ApplyCommand::nextDevice()
{
    ++FDevice;
    if (FDevice >= FPlan.size()) {
        CommandResult result;
        result.code = FFirstFailure;
        const int done = int(FPlan.size()) - FFailed;
        result.json.insert(QStringLiteral("devices"), FDevices);
        result.json.insert(QStringLiteral("done"), done);
        result.json.insert(QStringLiteral("failed"), FFailed);
        result.lines = FLines;
        result.lines << text("lang_Cli_PlanDone").arg(done).arg(FFailed);
        if (FFailed > 0)
            result.error = text("lang_Cli_PlanDone").arg(done).arg(FFailed);
        finish(result);
        return;
    }
    FStep = 0;
    FSteps = QJsonArray();
    FLines << QStringLiteral("%1:").arg(MacText(*FPlan.at(FDevice).target.mac));
    nextStep();
}

void ApplyCommand::nextStep()
{
    const PlanDevice &device = FPlan.at(FDevice);
    if (FStep >= device.steps.size()) {
        deviceFinished(CommandResult());
        return;
    }
    const PlanStep &step = device.steps.at(FStep);
    Command *command = nullptr;
    if (step.kind == PlanStep::Kind::Set)
        command = new SetCommand(context(), device.target, step.changes, step.save, this);
    else
        command = new IoCommand(context(), device.target, step.io, this);
    connect(command, &Command::finished, this, [this, command](const CommandResult &result) {
        command->deleteLater();
        stepFinished(result);
    });
    command->start();
}

void ApplyCommand::stepFinished(const CommandResult &result)
{
    const PlanStep &step = FPlan.at(FDevice).steps.at(FStep);
    QJsonObject s = result.json;
    s.insert(QStringLiteral("step"), step.text);
    s.insert(QStringLiteral("ok"), result.ok());
    if (!result.ok())
        s.insert(QStringLiteral("error"), result.error);
    FSteps.append(s);
    FLines << QStringLiteral("  %1: %2").arg(step.text, result.ok() ? result.lines.value(0) : result.error);
    if (!result.ok()) {
        deviceFinished(result);
        return;
    }
    ++FStep;
    nextStep();
}

void ApplyCommand::deviceFinished(const CommandResult &failure)
{
    QJsonObject d{{QStringLiteral("mac"), MacText(*FPlan.at(FDevice).target.mac)},
                  {QStringLiteral("ok"), failure.ok()},
                  {QStringLiteral("exit"), int(failure.code)},
                  {QStringLiteral("steps"), FSteps}};
    if (!failure.ok()) {
        d.insert(QStringLiteral("error"), failure.error);
        ++FFailed;
        if (FFirstFailure == ExitCode::Done)
            FFirstFailure = failure.code;
    }
    FDevices.append(d);
    // Frames and the I/O link of this device are done before the next one.
    QMetaObject::invokeMethod(this, &ApplyCommand::nextDevice, Qt::QueuedConnection);
}
