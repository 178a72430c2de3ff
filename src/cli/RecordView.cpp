#include "RecordView.h"

#include "CtlTexts.h"
#include "DeviceRecord.h"
#include "DeviceTarget.h"

#include <QJsonArray>

namespace {

QString hexBytes(const quint8 *bytes, int n)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), n).toHex(' ').toUpper());
}

QJsonObject countsJson(const TUDP_Dev_Param_Recd &r)
{
    return QJsonObject{{QStringLiteral("outputs"), r.OutputMax},
                       {QStringLiteral("inputs"), r.InputMax},
                       {QStringLiteral("pwm"), r.PwmMax}};
}

} // namespace

QString PrintableText(const QString &text)
{
    QString out = UntilFirstZero(text);
    for (QChar &c : out) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            c = QChar(0xFFFD);
    }
    return out;
}

QJsonObject RecordJson(const TUDP_Dev_Param_Recd &r)
{
    const TBasicFields f = RecordToBasicFields(r);
    return QJsonObject{
        {QStringLiteral("name"), f.DevName},
        {QStringLiteral("mac"), MacText(r.ucUserMAC)},
        {QStringLiteral("dhcp"), f.IPType == 0},
        {QStringLiteral("ip"), f.StaticIP},
        {QStringLiteral("gateway"), f.Gateway},
        {QStringLiteral("mask"), f.Mask},
        {QStringLiteral("http_port"), f.Http.toInt()},
        {QStringLiteral("upnp_port"), f.UPNP.toInt()},
        {QStringLiteral("id"), f.DevID.toInt()},
        {QStringLiteral("id_type"), f.DevType.toInt()},
        {QStringLiteral("user"), f.User},
        {QStringLiteral("version"), r.ucVersion},
        {QStringLiteral("counts"), countsJson(r)},
        {QStringLiteral("output_status"), hexBytes(r.OutputStatus.data(), int(r.OutputStatus.size()))},
        {QStringLiteral("pwm_bytes"), hexBytes(r.PWMArr.data(), int(r.PWMArr.size()))},
    };
}

QStringList RecordLines(const TUDP_Dev_Param_Recd &r)
{
    const TBasicFields f = RecordToBasicFields(r);
    const QList<std::pair<const char *, QString>> rows = {
        {"name", PrintableText(f.DevName)},
        {"mac", MacText(r.ucUserMAC)},
        {"dhcp", f.IPType == 0 ? QStringLiteral("on") : QStringLiteral("off")},
        {"ip", f.StaticIP},
        {"gateway", f.Gateway},
        {"mask", f.Mask},
        {"http-port", f.Http},
        {"upnp-port", f.UPNP},
        {"id", f.DevID},
        {"id-type", f.DevType},
        {"user", PrintableText(f.User)},
        {"version", QString::number(r.ucVersion)},
        {"outputs", QString::number(r.OutputMax)},
        {"inputs", QString::number(r.InputMax)},
        {"pwm", QString::number(r.PwmMax)},
        {"output-status", hexBytes(r.OutputStatus.data(), int(r.OutputStatus.size()))},
        {"pwm-bytes", hexBytes(r.PWMArr.data(), int(r.PWMArr.size()))},
    };
    QStringList lines;
    for (const auto &[name, value] : rows)
        lines << QStringLiteral("%1 %2").arg(QString::fromLatin1(name) + QLatin1Char(':'), -15).arg(value);
    return lines;
}

QJsonObject ListedDeviceJson(const DeviceRecord &d)
{
    QJsonObject o{
        {QStringLiteral("kind"), d.remote ? QStringLiteral("module") : QStringLiteral("controller")},
        {QStringLiteral("name"), UntilFirstZero(d.nameText())},
        {QStringLiteral("mac"), d.mac ? MacText(*d.mac) : QString()},
        {QStringLiteral("address"), d.addressText()},
        {QStringLiteral("interface"), d.interfaceName.value_or(QString())},
    };
    if (!d.remote) {
        o.insert(QStringLiteral("login"),
                 d.link == DeviceRecord::Link::LoginFailed ? QStringLiteral("refused") : QStringLiteral("ok"));
        if (d.parameters) {
            o.insert(QStringLiteral("counts"), countsJson(*d.parameters));
            o.insert(QStringLiteral("id"), d.parameters->deviceId());
        }
    }
    return o;
}

QString ListedDeviceHeader()
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(QStringLiteral("NAME"), -16)
        .arg(QStringLiteral("MAC"), -17)
        .arg(QStringLiteral("ADDRESS"), -15)
        .arg(QStringLiteral("O/I/P"), -8)
        .arg(QStringLiteral("ID"), -5)
        .arg(QStringLiteral("INTERFACE"), -9)
        .arg(QStringLiteral("LOGIN"));
}

QString ListedDeviceLine(const DeviceRecord &d, const CtlTexts &texts)
{
    QString counts = QStringLiteral("-");
    QString id = QStringLiteral("-");
    QString login;
    if (d.remote) {
        login = texts.text("lang_Cli_Module");
    } else {
        login = texts.text(d.link == DeviceRecord::Link::LoginFailed ? "lang_Cli_LoginRefused" : "lang_Cli_LoginOk");
        if (d.parameters) {
            counts = QStringLiteral("%1/%2/%3").arg(d.parameters->OutputMax).arg(d.parameters->InputMax).arg(d.parameters->PwmMax);
            id = QString::number(d.parameters->deviceId());
        }
    }
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(d.nameText().isEmpty() ? QStringLiteral("-") : PrintableText(d.nameText()), -16)
        .arg(d.mac ? MacText(*d.mac) : QStringLiteral("-"), -17)
        .arg(d.addressText(), -15)
        .arg(counts, -8)
        .arg(id, -5)
        .arg(PrintableText(d.interfaceName.value_or(QStringLiteral("-"))), -9)
        .arg(login);
}
