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
std::optional<QList<PlanDevice>> parsePlan(const QByteArray &json, const CtlTexts &texts, QString *error);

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

    QString m_planFile;
    QList<PlanDevice> m_plan;
    int m_device = -1;
    int m_step = 0;
    QJsonArray m_steps;
    QJsonArray m_devices;
    int m_failed = 0;
    ExitCode m_firstFailure = ExitCode::Done;
    QStringList m_lines;
};
