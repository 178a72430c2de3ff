#pragma once
// tarvexctl apply PLAN.json: for each device of the plan (by MAC), its set
// and io steps in order. A device whose step fails stops there; the next
// device goes on. The whole plan is checked before any frame goes out.

#include "ConfigCommands.h"
#include "IoCommand.h"

#include <QJsonArray>
#include <QList>

#include <optional>

struct PlanStep
{
    enum class Kind { Set, Io };
    Kind kind = Kind::Set;
    QList<SettingChange> changes;
    bool save = false;
    IoRequest io;
    QString text; // the step as the plan wrote it, for the report
};

struct PlanDevice
{
    DeviceTarget target;
    QList<PlanStep> steps;
};

// The plan's devices, or nothing with what is wrong in *error.
std::optional<QList<PlanDevice>> ParsePlan(const QByteArray &json, const CtlTexts &texts, QString *error);

class ApplyCommand : public Command
{
    Q_OBJECT
public:
    ApplyCommand(CtlContext &context, const QString &planFile, QObject *parent = nullptr);
    void start() override;

private:
    void nextDevice();
    void nextStep();
    void stepFinished(const CommandResult &result);
    void deviceFinished(const CommandResult &failure);

    QString FPlanFile;
    QList<PlanDevice> FPlan;
    int FDevice = -1;
    int FStep = 0;
    QJsonArray FSteps;
    QJsonArray FDevices;
    int FFailed = 0;
    ExitCode FFirstFailure = ExitCode::Done;
    QStringList FLines;
};
