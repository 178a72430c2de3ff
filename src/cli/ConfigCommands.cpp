/*
 * Carries out info, restart and set on a device that has been found. Each run method creates a
 * ConfigExchange, connects the answer it expects and sends one request; failures of every kind
 * meet in failExchange, which picks the exit code. Set is a chain: read the record, lay the
 * changes over it, write it, and with save send a further request after the acknowledgement.
 * checkSettingChange must have accepted the changes beforehand, because the write step relies on
 * their form.
 */
#include "ConfigCommands.h"

#include "CtlContext.h"
#include "DeviceEngine.h"
#include "DeviceTarget.h"
#include "RecordView.h"
#include "lang/StatusTexts.h"

#include <QJsonArray>

namespace {

// Accepts text that fits one byte a character, so that size() can be compared with the byte
// lengths below. "é" (0xE9) passes, "€" (0x20AC) does not, and a zero character is refused too.
// Empty text passes.
bool isLatin1(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xFF || c.unicode() == 0)
            return false;
    }
    return true;
}

// Ignores case and outer blanks, so " On " is true; any other word gives nothing, which is not the
// same as off.
std::optional<bool> switchValue(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("on") || t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("off") || t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// Both bounds are included. Empty text, trailing letters, a "0x" prefix and numbers too large for
// an int all fail through ok.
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

// Separates mistakes on this side (Usage, LocalError) from the device's answers (DeviceError) and
// from silence (NotFound), since scripts act on the exit code.
void ConfigCommand::failExchange(const ConfigExchange::Failure &failure)
{
    using Kind = ConfigExchange::Failure::Kind;
    switch (failure.kind) {
    case Kind::SendFailed:
        fail(ExitCode::LocalError, context().sendFailureText());
        return;
    case Kind::CheckRefused:
        fail(ExitCode::Usage, text(statusTextKey(failure.refusal)));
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
    // The device is captured by value, because the answer arrives after run has returned.
    connect(exchange, &ConfigExchange::recordRead, this, [this, device](const DeviceParamRecord &record) {
        CommandResult result;
        QJsonObject json = recordJson(record);
        json.insert(QStringLiteral("address"), device.address);
        result.json.insert(QStringLiteral("device"), json);
        // A width of -15 pads on the right: "address:" has 8 characters and gets 7 blanks, then
        // the blank of the format.
        result.lines << QStringLiteral("%1 %2").arg(QStringLiteral("address:"), -15).arg(device.address);
        result.lines << recordLines(record);
        finish(result);
    });
    // A false return means the request did not start, so its failure ends the command here instead
    // of leaving it waiting for an answer.
    if (!exchange->readParameters(device.mac, context().login(), device.address))
        failExchange(exchange->failure());
}

void RestartCommand::run(const DeviceFinder::Found &device)
{
    ConfigExchange *exchange = newExchange();
    // Success is reported on the acknowledgement, not on sending; the command does not wait for
    // the device to come back.
    connect(exchange, &ConfigExchange::acknowledged, this, [this, device] {
        CommandResult result;
        result.json.insert(QStringLiteral("device"), macText(device.mac));
        result.json.insert(QStringLiteral("restarting"), true);
        result.lines << text("lang_Cli_Restarting").arg(deviceName(device));
        finish(result);
    });
    if (!exchange->restart(device.mac, context().login(), device.address))
        failExchange(exchange->failure());
}

// --- set -----------------------------------------------------------------------

QStringList settingFields()
{
    return {QStringLiteral("name"), QStringLiteral("dhcp"), QStringLiteral("ip"), QStringLiteral("gateway"),
            QStringLiteral("mask"), QStringLiteral("http-port"), QStringLiteral("upnp-port"), QStringLiteral("id"),
            QStringLiteral("id-type"), QStringLiteral("user"), QStringLiteral("password")};
}

// Judges one change by its form alone, without looking at the device or at the other changes. The
// command line and the plan both use it, so they accept the same values.
QString checkSettingChange(const SettingChange &c, const CtlTexts &texts)
{
    const QString &f = c.field;
    const auto bad = [&](const QString &why) { return texts.text("lang_Cli_BadValue").arg(f, c.value, why); };
    // Unknown names stop here. A name added to settingFields also needs a branch below, or its
    // values pass unchecked, and one in SetCommand::write, or the change has no effect.
    if (!settingFields().contains(f))
        return texts.text("lang_Cli_UnknownField").arg(f);
    if (f == QLatin1String("name")) {
        // Not trimmed, since write keeps the name as given: outer blanks count towards the 16.
        if (!isLatin1(c.value) || c.value.size() > NameBytes)
            return bad(QStringLiteral("at most %1 Latin-1 characters").arg(NameBytes));
    } else if (f == QLatin1String("user") || f == QLatin1String("password")) {
        if (!isLatin1(c.value) || c.value.size() > CredentialBytes)
            return bad(QStringLiteral("at most %1 Latin-1 characters").arg(CredentialBytes));
    } else if (f == QLatin1String("dhcp")) {
        if (!switchValue(c.value))
            return bad(QStringLiteral("on or off"));
    } else if (f == QLatin1String("ip") || f == QLatin1String("gateway") || f == QLatin1String("mask")) {
        // Trimmed for the check because write trims these values as well.
        if (!isDottedIPv4(c.value.trimmed()))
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
    : ConfigCommand(context, target, parent), m_changes(changes), m_save(save)
{
}

// Only starts the read; the record's arrival calls write. The device, login and exchange are kept
// as members because the later stages run from signals.
void SetCommand::run(const DeviceFinder::Found &device)
{
    m_device = device;
    m_login = context().login();
    m_exchange = newExchange();
    connect(m_exchange, &ConfigExchange::recordRead, this, &SetCommand::write);
    connect(m_exchange, &ConfigExchange::acknowledged, this, &SetCommand::written);
    // The write carries the whole first part of the record: start from the
    // device's own values.
    if (!m_exchange->readParameters(device.mac, m_login, device.address))
        failExchange(m_exchange->failure());
}

// Lays the changes over the fields of the record just read, so fields nobody named keep the
// device's values. Changes apply in order, and a field given twice ends with the later value.
void SetCommand::write(const DeviceParamRecord &record)
{
    BasicFields fields = recordToBasicFields(record);
    for (const SettingChange &c : m_changes) {
        // Name, user and password take c.value instead of this trimmed copy, as blanks may be part
        // of them.
        const QString v = c.value.trimmed();
        if (c.field == QLatin1String("name")) fields.devName = c.value;
        else if (c.field == QLatin1String("dhcp")) fields.ipType = *switchValue(v) ? 0 : 1;
        else if (c.field == QLatin1String("ip")) fields.staticIp = v;
        else if (c.field == QLatin1String("gateway")) fields.gateway = v;
        else if (c.field == QLatin1String("mask")) fields.mask = v;
        else if (c.field == QLatin1String("http-port")) fields.http = v;
        else if (c.field == QLatin1String("upnp-port")) fields.upnp = v;
        else if (c.field == QLatin1String("id")) fields.devId = v;
        else if (c.field == QLatin1String("id-type")) fields.devType = v;
        else if (c.field == QLatin1String("user")) fields.user = c.value;
        else if (c.field == QLatin1String("password")) fields.psd = c.value;
    }
    DeviceParamRecord written = record;
    if (!m_exchange->writeBasicSettings(m_device.mac, m_login, fields, written, m_device.address))
        failExchange(m_exchange->failure());
}

// Runs on each acknowledgement. With save the first one, for the write, sends the save and
// returns, and the second one reports; without save the first one reports at once.
void SetCommand::written()
{
    if (m_save && !m_written) {
        // Set before sending, so that the next acknowledgement goes on to the report instead of
        // saving again.
        m_written = true;
        // The device checks the save against the credentials just written.
        QString user = context().userName;
        QString password = context().password;
        // A credential that was not changed stays the context's: with only password among the
        // changes, the save uses the old user and the new password.
        for (const SettingChange &c : m_changes) {
            if (c.field == QLatin1String("user"))
                user = c.value;
            else if (c.field == QLatin1String("password"))
                password = c.value;
        }
        m_login = LogRecord::withCredentials(user, password);
        if (!m_exchange->saveAndRestart(m_device.mac, m_login, m_device.address))
            failExchange(m_exchange->failure());
        return;
    }
    CommandResult result;
    QJsonArray fields;
    // Only the names of the changed fields are reported, so a new password does not show up in the
    // JSON.
    for (const SettingChange &c : m_changes)
        fields.append(c.field);
    result.json.insert(QStringLiteral("device"), macText(m_device.mac));
    result.json.insert(QStringLiteral("written"), fields);
    result.json.insert(QStringLiteral("saved"), m_save);
    result.lines << text("lang_Cli_Written").arg(deviceName(m_device));
    if (m_save)
        result.lines << text("lang_Cli_Saved").arg(deviceName(m_device));
    finish(result);
}
