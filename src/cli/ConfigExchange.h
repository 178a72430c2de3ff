#pragma once
// One configuration frame to one controller and its answer: the parameter
// record for a read, the acknowledgement for the others; a refusal, an error
// status or the reply time-out ends it as a failure with its exit code.

#include "Command.h"

#include "protocol/untDevParam.h"

#include <QObject>

class CtlContext;

class ConfigExchange : public QObject
{
    Q_OBJECT
public:
    explicit ConfigExchange(CtlContext &context, QObject *parent = nullptr);

    void readParameters(const TBuf6 &mac);
    // Writes the basic settings of fields over record (the device's last).
    void writeBasicSettings(const TBuf6 &mac, const TBasicFields &fields, const TUDP_Dev_Param_Recd &record);
    void saveAndRestart(const TBuf6 &mac);
    void restart(const TBuf6 &mac);
    // The credentials of the frames from now on (the context's at first).
    void setLogin(const TLog_Rec &login) { FLogin = login; }

signals:
    void recordRead(const TUDP_Dev_Param_Recd &record);
    void acknowledged();
    void failed(ExitCode code, const QString &error);

private:
    enum class Waiting { Nothing, Record, Ack };

    void begin(Waiting waiting, const TBuf6 &mac);
    void sent(bool ok);
    void end();
    void onStatus(int status, quint8 code);
    void onRecord(const TUDP_Dev_Param_Recd &record);

    CtlContext &FContext;
    Waiting FWaiting = Waiting::Nothing;
    TBuf6 FMac{};
    TLog_Rec FLogin;
};
