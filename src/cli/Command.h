#pragma once
// One run of a tarvexctl subcommand: started once on the event loop, it ends
// with one result that the program prints (human lines or a JSON document)
// and turns into the exit code.

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

// The exit codes scripts rely on.
enum class ExitCode {
    Done = 0,
    DeviceError = 1, // the device refused or reported an error
    Usage = 2,       // the command line or a plan is wrong
    NotFound = 3,    // no such device, or no answer in time
    LocalError = 4,  // this computer: a port in use, a file unreadable
};

struct CommandResult
{
    ExitCode code = ExitCode::Done;
    // One line for standard error, saying what to do (failures only).
    QString error;
    // Human output, one entry a line.
    QStringList lines;
    // Bytes for standard output as they are, instead of the lines (a file
    // written to "-").
    QByteArray raw;
    // The JSON document (without "ok"/"exit"/"error", added on printing).
    QJsonObject json;

    static CommandResult failure(ExitCode code, const QString &error)
    {
        CommandResult r;
        r.code = code;
        r.error = error;
        return r;
    }
    bool ok() const { return code == ExitCode::Done; }
};

class CtlContext;
class CtlTexts;

class Command : public QObject
{
    Q_OBJECT
public:
    explicit Command(CtlContext &context, QObject *parent = nullptr) : QObject(parent), m_context(context) {}

    virtual void start() = 0;
    // Ctrl+C: a command that runs until stopped ends with its result; the
    // others end as interrupted.
    virtual void interrupt();

signals:
    void finished(const CommandResult &result);
    // A line to show now, while the command runs (human mode only).
    void note(const QString &line);
    // Percent done, for a progress bar.
    void progress(int percent);

protected:
    // Emits finished once; later calls are ignored.
    void finish(const CommandResult &result);
    void fail(ExitCode code, const QString &error) { finish(CommandResult::failure(code, error)); }
    bool isFinished() const { return m_finished; }
    CtlContext &context() const { return m_context; }
    QString text(const char *key) const;

private:
    CtlContext &m_context;
    bool m_finished = false;
};
