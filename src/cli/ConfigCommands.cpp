#include "ConfigCommands.h"

#include "CtlContext.h"
#include "DeviceEngine.h"
#include "DeviceTarget.h"
#include "RecordView.h"

#include <QJsonArray>

namespace {

bool isLatin1(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xFF || c.unicode() == 0)
            return false;
    }
    return true;
}

std::optional<bool> switchValue(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("on") || t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("off") || t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

bool numberIn(const QString &text, int low, int high)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    return ok && v >= low && v <= high;
}

// How long each byte field of the record is.
constexpr int NameBytes = 16;
constexpr int CredentialBytes = 6;

} // namespace

// --- the exchange --------------------------------------------------------------

ConfigExchange *ConfigCommand::newExchange()
{
    DeviceEngine &e = context().engine();
    auto *exchange = new ConfigExchange(e.udpLink(), e.discovery(), e.config(), this);
    connect(exchange, &ConfigExchange::failed, this, &ConfigCommand::failExchange);
    return exchange;
}

void ConfigCommand::failExchange(const ConfigExchange::Failure &failure)
{
    using Kind = ConfigExchange::Failure::Kind;
    switch (failure.kind) {
    case Kind::SendFailed:
        fail(ExitCode::LocalError, context().sendFailureText());
        return;
    case Kind::CheckRefused:
        fail(ExitCode::Usage, text(failure.refusalKey.toLatin1().constData()));
        return;
    case Kind::BadValue:
        fail(ExitCode::Usage, failure.detail);
        return;
    case Kind::PasswordRejected:
        fail(ExitCode::DeviceError, text("lang_Cli_PasswordRejected"));
        return;
    case Kind::DeviceError:
        if (failure.status == Discovery::Status::CheckError)
            fail(ExitCode::DeviceError, text("lang_Cli_CheckError")
                                            .arg(QStringLiteral("%1").arg(failure.statusCode, 2, 16, QLatin1Char('0')).toUpper()));
        else
            fail(ExitCode::DeviceError, text("lang_Cli_OtherError"));
        return;
    case Kind::NoAnswer:
        fail(ExitCode::NotFound, text("lang_Cli_TimedOut").arg(DeviceUdpLink::ReplyTimeoutMs));
        return;
    }
}

// --- info, restart -------------------------------------------------------------

void InfoCommand::run(const DeviceFinder::Found &device)
{
    ConfigExchange *exchange = newExchange();
    connect(exchange, &ConfigExchange::recordRead, this, [this, device](const TUDP_Dev_Param_Recd &record) {
        CommandResult result;
        QJsonObject json = RecordJson(record);
        json.insert(QStringLiteral("address"), device.address);
        result.json.insert(QStringLiteral("device"), json);
        result.lines << QStringLiteral("%1 %2").arg(QStringLiteral("address:"), -15).arg(device.address);
        result.lines << RecordLines(record);
        finish(result);
    });
    if (!exchange->readParameters(device.mac, context().login(), device.address))
        failExchange(exchange->failure());
}

void RestartCommand::run(const DeviceFinder::Found &device)
{
    ConfigExchange *exchange = newExchange();
    connect(exchange, &ConfigExchange::acknowledged, this, [this, device] {
        CommandResult result;
        result.json.insert(QStringLiteral("device"), MacText(device.mac));
        result.json.insert(QStringLiteral("restarting"), true);
        result.lines << text("lang_Cli_Restarting").arg(deviceName(device));
        finish(result);
    });
    if (!exchange->restart(device.mac, context().login(), device.address))
        failExchange(exchange->failure());
}

// --- set -----------------------------------------------------------------------

QStringList SettingFields()
{
    return {QStringLiteral("name"), QStringLiteral("dhcp"), QStringLiteral("ip"), QStringLiteral("gateway"),
            QStringLiteral("mask"), QStringLiteral("http-port"), QStringLiteral("upnp-port"), QStringLiteral("id"),
            QStringLiteral("id-type"), QStringLiteral("user"), QStringLiteral("password")};
}

QString CheckSettingChange(const SettingChange &c, const CtlTexts &texts)
{
    const QString &f = c.field;
    const auto bad = [&](const QString &why) { return texts.text("lang_Cli_BadValue").arg(f, c.value, why); };
    if (!SettingFields().contains(f))
        return texts.text("lang_Cli_UnknownField").arg(f);
    if (f == QLatin1String("name")) {
        if (!isLatin1(c.value) || c.value.size() > NameBytes)
            return bad(QStringLiteral("at most %1 Latin-1 characters").arg(NameBytes));
    } else if (f == QLatin1String("user") || f == QLatin1String("password")) {
        if (!isLatin1(c.value) || c.value.size() > CredentialBytes)
            return bad(QStringLiteral("at most %1 Latin-1 characters").arg(CredentialBytes));
    } else if (f == QLatin1String("dhcp")) {
        if (!switchValue(c.value))
            return bad(QStringLiteral("on or off"));
    } else if (f == QLatin1String("ip") || f == QLatin1String("gateway") || f == QLatin1String("mask")) {
        if (!IsDottedIPv4(c.value.trimmed()))
            return bad(QStringLiteral("an IPv4 address such as 192.168.0.7"));
    } else if (f == QLatin1String("http-port") || f == QLatin1String("upnp-port")) {
        if (!numberIn(c.value, 1, 65535))
            return bad(QStringLiteral("a port from 1 to 65535"));
    } else if (f == QLatin1String("id")) {
        if (!numberIn(c.value, 0, 65535))
            return bad(QStringLiteral("a number from 0 to 65535"));
    } else if (f == QLatin1String("id-type")) {
        if (!numberIn(c.value, 0, 9))
            return bad(QStringLiteral("one digit from 0 to 9"));
    }
    return {};
}

SetCommand::SetCommand(CtlContext &context, const DeviceTarget &target, const QList<SettingChange> &changes,
                       bool save, QObject *parent)
    : ConfigCommand(context, target, parent), FChanges(changes), FSave(save)
{
}

void SetCommand::run(const DeviceFinder::Found &device)
{
    FDevice = device;
    FLogin = context().login();
    FExchange = newExchange();
    connect(FExchange, &ConfigExchange::recordRead, this, &SetCommand::write);
    connect(FExchange, &ConfigExchange::acknowledged, this, &SetCommand::written);
    // The write carries the whole first part of the record: start from the
    // device's own values.
    if (!FExchange->readParameters(device.mac, FLogin, device.address))
        failExchange(FExchange->failure());
}

void SetCommand::write(const TUDP_Dev_Param_Recd &record)
{
    TBasicFields fields = RecordToBasicFields(record);
    for (const SettingChange &c : FChanges) {
        const QString v = c.value.trimmed();
        if (c.field == QLatin1String("name")) fields.DevName = c.value;
        else if (c.field == QLatin1String("dhcp")) fields.IPType = *switchValue(v) ? 0 : 1;
        else if (c.field == QLatin1String("ip")) fields.StaticIP = v;
        else if (c.field == QLatin1String("gateway")) fields.Gateway = v;
        else if (c.field == QLatin1String("mask")) fields.Mask = v;
        else if (c.field == QLatin1String("http-port")) fields.Http = v;
        else if (c.field == QLatin1String("upnp-port")) fields.UPNP = v;
        else if (c.field == QLatin1String("id")) fields.DevID = v;
        else if (c.field == QLatin1String("id-type")) fields.DevType = v;
        else if (c.field == QLatin1String("user")) fields.User = c.value;
        else if (c.field == QLatin1String("password")) fields.PSD = c.value;
    }
    TUDP_Dev_Param_Recd written = record;
    if (!FExchange->writeBasicSettings(FDevice.mac, FLogin, fields, written, FDevice.address))
        failExchange(FExchange->failure());
}

void SetCommand::written()
{
    if (FSave && !FWritten) {
        FWritten = true;
        // The device checks the save against the credentials just written.
        QString user = context().userName;
        QString password = context().password;
        for (const SettingChange &c : FChanges) {
            if (c.field == QLatin1String("user"))
                user = c.value;
            else if (c.field == QLatin1String("password"))
                password = c.value;
        }
        FLogin = TLog_Rec::withCredentials(user, password);
        if (!FExchange->saveAndRestart(FDevice.mac, FLogin, FDevice.address))
            failExchange(FExchange->failure());
        return;
    }
    CommandResult result;
    QJsonArray fields;
    for (const SettingChange &c : FChanges)
        fields.append(c.field);
    result.json.insert(QStringLiteral("device"), MacText(FDevice.mac));
    result.json.insert(QStringLiteral("written"), fields);
    result.json.insert(QStringLiteral("saved"), FSave);
    result.lines << text("lang_Cli_Written").arg(deviceName(FDevice));
    if (FSave)
        result.lines << text("lang_Cli_Saved").arg(deviceName(FDevice));
    finish(result);
}
