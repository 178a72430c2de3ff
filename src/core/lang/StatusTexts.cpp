/*
 * Maps the result values of protocol and web image code to the keys of their texts, with the
 * overload chosen by the type of the value. Each result is a string literal, so it is never null
 * and the caller must not free it. Values that have no key leave their switch and reach the empty
 * string at the end.
 */
#include "lang/StatusTexts.h"

const char *statusTextKey(UdpReply::Kind kind)
{
    // There is no default label, so a compiler that checks enum switches can report a kind added
    // without a case here.
    switch (kind) {
    case UdpReply::CheckErr: return "lang_Hint_CheckErr";
    case UdpReply::Ack: return "lang_Hint_ACK";
    case UdpReply::OtherErr: return "lang_Hint_OtherErr";
    case UdpReply::PswdErr: return "lang_Hint_PswdErr";
    case UdpReply::Ignored:
    case UdpReply::Announce:
    case UdpReply::ParamRecord:
        break;
    }
    return "";
}

const char *statusTextKey(IoRefusal refusal)
{
    switch (refusal) {
    case IoRefusal::InOutOver24: return "lang_Hint_IOTInOutOver24";
    case IoRefusal::PwmOver2: return "lang_Hint_IOTPWMOver2";
    case IoRefusal::FrequencyOver: return "lang_Hint_IOTPWMFrequencyOver";
    case IoRefusal::None: break;
    }
    return "";
}

const char *statusTextKey(BasicFieldsRefusal refusal)
{
    switch (refusal) {
    case BasicFieldsRefusal::EqualPorts: return "lang_Hint_BasicEqualPort";
    case BasicFieldsRefusal::UpnpPortOver: return "lang_Hint_BasicUPNPOver";
    case BasicFieldsRefusal::HttpPortOver: return "lang_Hint_BasicHttpOver";
    case BasicFieldsRefusal::DevIdOver: return "lang_Hint_BasicDevIDOver";
    case BasicFieldsRefusal::None: break;
    }
    return "";
}

const char *statusTextKey(WebImageStatus status)
{
    switch (status) {
    case WebImageStatus::Ready: return "lang_Hint_CanUpgrade";
    case WebImageStatus::OverSize: return "lang_Hint_OverSize";
    case WebImageStatus::NoFolder:
    case WebImageStatus::EmptyFolder:
    case WebImageStatus::BadName:
    case WebImageStatus::Unreadable:
        break;
    }
    return "";
}

const char *statusTextKey(WebImagePhase phase)
{
    // Every phase listed has a key; the final return serves only a value outside these.
    switch (phase) {
    case WebImagePhase::Walking: return "lang_Hint_SearchingFile";
    case WebImagePhase::Building: return "lang_Hint_Initializing";
    }
    return "";
}
