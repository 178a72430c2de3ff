#include "DeviceConfig.h"

#include "DeviceUdpLink.h"
#include "protocol/udpframes.h"

DeviceConfig::DeviceConfig(DeviceUdpLink &link, QObject *parent) : QObject(parent), FLink(link)
{
}

bool DeviceConfig::readParameters(const TBuf6 &mac, const TLog_Rec &login)
{
    return FLink.sendParamFrame(UdpCmdReadParam, mac, login.UsrName, login.Password);
}

bool DeviceConfig::saveAndRestart(const TBuf6 &mac, const TLog_Rec &login)
{
    return FLink.sendParamFrame(UdpCmdSaveRestart, mac, login.UsrName, login.Password);
}

bool DeviceConfig::restart(const TBuf6 &mac, const TLog_Rec &login)
{
    return FLink.sendParamFrame(UdpCmdRestart, mac, login.UsrName, login.Password);
}

DeviceConfig::WriteResult DeviceConfig::writeBasicSettings(const TBuf6 &mac, const TLog_Rec &login,
                                                           const TBasicFields &fields, TUDP_Dev_Param_Recd &record)
{
    WriteResult result;
    try {
        result.refusalKey = CheckBasicFields(fields);
        if (!result.refusalKey.isEmpty()) {
            result.kind = WriteResult::Refused;
            return result;
        }
        // All fields convert first; a bad one leaves the record as it was.
        BasicFieldsToRecord(fields, record);
    } catch (const EConvertError &e) {
        result.kind = WriteResult::BadValue;
        result.error = QString::fromStdString(e.what());
        return result;
    }
    if (!FLink.sendParamFrame(UdpCmdWriteParam, mac, login.UsrName, login.Password, record.writePrefix())) {
        result.kind = WriteResult::SendFailed;
        result.error = FLink.errorString();
    }
    return result;
}

QString DeviceConfig::errorString() const
{
    return FLink.errorString();
}
