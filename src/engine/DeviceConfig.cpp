/*
 * Turns each configuration request into one parameter frame on the UDP link, which the search uses
 * as well. Success means only that the frame left: the reply timer runs in the link, and answers
 * arrive through its signals. Writing settings goes through check, conversion and send, and stops
 * at the first step that fails.
 */
#include "DeviceConfig.h"

#include "DeviceUdpLink.h"
#include "protocol/udpframes.h"

DeviceConfig::DeviceConfig(DeviceUdpLink &link, QObject *parent) : QObject(parent), m_link(link)
{
}

bool DeviceConfig::readParameters(const Bytes6 &mac, const LogRecord &login)
{
    return m_link.sendParamFrame(UdpCmdReadParam, mac, login.usrName, login.password);
}

bool DeviceConfig::saveAndRestart(const Bytes6 &mac, const LogRecord &login)
{
    return m_link.sendParamFrame(UdpCmdSaveRestart, mac, login.usrName, login.password);
}

bool DeviceConfig::restart(const Bytes6 &mac, const LogRecord &login)
{
    return m_link.sendParamFrame(UdpCmdRestart, mac, login.usrName, login.password);
}

DeviceConfig::WriteResult DeviceConfig::writeBasicSettings(const Bytes6 &mac, const LogRecord &login,
                                                           const BasicFields &fields, DeviceParamRecord &record)
{
    WriteResult result;
    try {
        // The check comes before the conversion, so a refusal returns with record untouched.
        result.refusal = checkBasicFields(fields);
        if (result.refusal != BasicFieldsRefusal::None) {
            result.kind = WriteResult::Refused;
            return result;
        }
        // All fields convert first; a bad one leaves the record as it was.
        basicFieldsToRecord(fields, record);
    } catch (const ConvertError &e) {
        result.kind = WriteResult::BadValue;
        result.error = QString::fromStdString(e.what());
        return result;
    }
    // The record already holds the new values here, so SendFailed leaves it changed.
    if (!m_link.sendParamFrame(UdpCmdWriteParam, mac, login.usrName, login.password, record.writePrefix())) {
        result.kind = WriteResult::SendFailed;
        result.error = m_link.errorString();
    }
    return result;
}

QString DeviceConfig::errorString() const
{
    return m_link.errorString();
}
