/*
 * Formats devices for output, as JSON objects and as text for the terminal. The record functions
 * show one full parameter record, which recordToBasicFields first turns into text fields; the
 * listed functions show one row of a device list, where parameters, MAC and interface may be
 * missing. Text lines pass the free text of a device through printableText, while the JSON leaves
 * control characters to the escaping of its writer.
 */
#include "RecordView.h"

#include "CtlTexts.h"
#include "DeviceRecord.h"
#include "DeviceTarget.h"

#include <QJsonArray>

namespace {

// Two uppercase digits per byte with spaces between: the bytes 1 and 255 give "01 FF".
QString hexBytes(const quint8 *bytes, int n)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), n).toHex(' ').toUpper());
}

QJsonObject countsJson(const DeviceParamRecord &r)
{
    return QJsonObject{{QStringLiteral("outputs"), r.outputMax},
                       {QStringLiteral("inputs"), r.inputMax},
                       {QStringLiteral("pwm"), r.pwmMax}};
}

} // namespace

QString printableText(const QString &text)
{
    // Cuts at the first zero before masking; the other way round the zero would already be
    // replaced and the leftovers behind it would show.
    QString out = untilFirstZero(text);
    for (QChar &c : out) {
        // Covers the control characters below 0x20 and from 0x7F to 0x9F. Each is replaced by one
        // character, so the length used for padding columns stays the same.
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            c = QChar(0xFFFD);
    }
    return out;
}

QJsonObject recordJson(const DeviceParamRecord &r)
{
    // Ports and ids come back as text and are turned into numbers below; toInt gives 0 for text
    // that is no number.
    const BasicFields f = recordToBasicFields(r);
    return QJsonObject{
        {QStringLiteral("name"), f.devName},
        {QStringLiteral("mac"), macText(r.ucUserMAC)},
        {QStringLiteral("dhcp"), f.ipType == 0},
        {QStringLiteral("ip"), f.staticIp},
        {QStringLiteral("gateway"), f.gateway},
        {QStringLiteral("mask"), f.mask},
        {QStringLiteral("http_port"), f.http.toInt()},
        {QStringLiteral("upnp_port"), f.upnp.toInt()},
        {QStringLiteral("id"), f.devId.toInt()},
        {QStringLiteral("id_type"), f.devType.toInt()},
        {QStringLiteral("user"), f.user},
        {QStringLiteral("version"), r.ucVersion},
        {QStringLiteral("counts"), countsJson(r)},
        {QStringLiteral("output_status"), hexBytes(r.outputStatus.data(), int(r.outputStatus.size()))},
        {QStringLiteral("pwm_bytes"), hexBytes(r.pwmArr.data(), int(r.pwmArr.size()))},
    };
}

QStringList recordLines(const DeviceParamRecord &r)
{
    const BasicFields f = recordToBasicFields(r);
    // A list of pairs rather than a map keeps the rows in the order written here. An ipType of 0
    // means DHCP is on, as in recordJson. The names use hyphens where the JSON keys use
    // underscores.
    const QList<std::pair<const char *, QString>> rows = {
        {"name", printableText(f.devName)},
        {"mac", macText(r.ucUserMAC)},
        {"dhcp", f.ipType == 0 ? QStringLiteral("on") : QStringLiteral("off")},
        {"ip", f.staticIp},
        {"gateway", f.gateway},
        {"mask", f.mask},
        {"http-port", f.http},
        {"upnp-port", f.upnp},
        {"id", f.devId},
        {"id-type", f.devType},
        {"user", printableText(f.user)},
        {"version", QString::number(r.ucVersion)},
        {"outputs", QString::number(r.outputMax)},
        {"inputs", QString::number(r.inputMax)},
        {"pwm", QString::number(r.pwmMax)},
        {"output-status", hexBytes(r.outputStatus.data(), int(r.outputStatus.size()))},
        {"pwm-bytes", hexBytes(r.pwmArr.data(), int(r.pwmArr.size()))},
    };
    QStringList lines;
    // 15 characters hold the longest name with its colon, "output-status:", so all values start in
    // the same column. The value is filled in last, so a "%1" inside it stays as it is.
    for (const auto &[name, value] : rows)
        lines << QStringLiteral("%1 %2").arg(QString::fromLatin1(name) + QLatin1Char(':'), -15).arg(value);
    return lines;
}

// The keys depend on the device: a module has no login, counts or id, and a controller without
// parameters has a login but neither counts nor id. A missing MAC or interface is an empty string,
// not a missing key.
QJsonObject listedDeviceJson(const DeviceRecord &d)
{
    QJsonObject o{
        {QStringLiteral("kind"), d.remote ? QStringLiteral("module") : QStringLiteral("controller")},
        {QStringLiteral("name"), untilFirstZero(d.nameText())},
        {QStringLiteral("mac"), d.mac ? macText(*d.mac) : QString()},
        {QStringLiteral("address"), d.addressText()},
        {QStringLiteral("interface"), d.interfaceName.value_or(QString())},
    };
    if (!d.remote) {
        // Only LoginFailed counts as refused; every other link state of a controller is given as
        // ok.
        o.insert(QStringLiteral("login"),
                 d.link == DeviceRecord::Link::LoginFailed ? QStringLiteral("refused") : QStringLiteral("ok"));
        if (d.parameters) {
            o.insert(QStringLiteral("counts"), countsJson(*d.parameters));
            o.insert(QStringLiteral("id"), d.parameters->deviceId());
        }
    }
    return o;
}

// The widths must match those in listedDeviceLine, or the headings no longer stand above their
// columns.
QString listedDeviceHeader()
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

QString listedDeviceLine(const DeviceRecord &d, const CtlTexts &texts)
{
    // The dashes stay for modules and for controllers whose parameters are not there, so every row
    // fills all seven columns.
    QString counts = QStringLiteral("-");
    QString id = QStringLiteral("-");
    QString login;
    if (d.remote) {
        login = texts.text("lang_Cli_Module");
    } else {
        login = texts.text(d.link == DeviceRecord::Link::LoginFailed ? "lang_Cli_LoginRefused" : "lang_Cli_LoginOk");
        if (d.parameters) {
            // Outputs, inputs, PWM, in the order of the O/I/P heading: 8 outputs, 4 inputs and 2
            // PWM channels give "8/4/2".
            counts = QStringLiteral("%1/%2/%3").arg(d.parameters->outputMax).arg(d.parameters->inputMax).arg(d.parameters->pwmMax);
            id = QString::number(d.parameters->deviceId());
        }
    }
    // The widths are minimums: a name of 20 characters is not cut but moves the rest of its row 4
    // places to the right. The login text comes last and needs no padding.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(d.nameText().isEmpty() ? QStringLiteral("-") : printableText(d.nameText()), -16)
        .arg(d.mac ? macText(*d.mac) : QStringLiteral("-"), -17)
        .arg(d.addressText(), -15)
        .arg(counts, -8)
        .arg(id, -5)
        .arg(printableText(d.interfaceName.value_or(QStringLiteral("-"))), -9)
        .arg(login);
}
