/*
 * Turns the JSON text into a DaemonConfig, or into one error with the path of the field at fault.
 * read hands a single Checker through the section readers in turn; it keeps the first failure, so
 * the order of the checks decides which error is reported. Readers may run on after a failure and
 * leave half-filled settings, which is harmless because read returns the configuration only when
 * nothing failed. Keys that are absent leave the defaults of the settings structures in place.
 * Rules that span several sections come last.
 */
#include "ConfigReader.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace {

// The first error wins; every check after it is skipped.
struct Checker
{
    QString field;
    QString message;
    // When false, readable() only demands a path that is not empty and opens nothing.
    bool checkFiles = true;

    bool failed() const { return !message.isEmpty(); }
    // Always returns false, so that a check can report and leave in one statement. Later calls
    // change nothing once a message is set.
    bool fail(const QString &at, const QString &why)
    {
        if (!failed()) {
            field = at;
            message = why;
        }
        return false;
    }

    // Catches misspelt keys, which would otherwise silently leave a default in force. A key "prot"
    // in the first device is reported as "devices[0].prot"; at the top level, where at is empty,
    // the key stands alone.
    bool onlyKeys(const QJsonObject &object, const QString &at, const QStringList &known)
    {
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!known.contains(it.key()))
                return fail(at.isEmpty() ? it.key() : at + QLatin1Char('.') + it.key(), QStringLiteral("unknown key"));
        }
        return true;
    }

    // An absent key counts as success and leaves out as it was, so callers preset the default. A
    // JSON null is not absent and fails. The two readers below follow the same rule.
    bool string(const QJsonObject &object, const QString &key, const QString &at, QString &out)
    {
        const QJsonValue v = object.value(key);
        if (v.isUndefined())
            return true;
        if (!v.isString())
            return fail(at, QStringLiteral("must be a string"));
        out = v.toString();
        return true;
    }

    bool boolean(const QJsonObject &object, const QString &key, const QString &at, bool &out)
    {
        const QJsonValue v = object.value(key);
        if (v.isUndefined())
            return true;
        if (!v.isBool())
            return fail(at, QStringLiteral("must be true or false"));
        out = v.toBool();
        return true;
    }

    bool integer(const QJsonObject &object, const QString &key, const QString &at, int min, int max, int &out)
    {
        const QJsonValue v = object.value(key);
        if (v.isUndefined())
            return true;
        const double d = v.toDouble(-1e300);
        // The type is tested first, so a value that is no number never reaches the cast. 502.0
        // passes as whole; 502.5 is cut to 502, differs from itself and fails. The range test
        // makes the later cast to int fit.
        if (!v.isDouble() || d != double(qint64(d)) || d < min || d > max)
            return fail(at, QStringLiteral("must be a whole number from %1 to %2").arg(min).arg(max));
        out = int(d);
        return true;
    }

    bool readable(const QString &path, const QString &at)
    {
        if (path.isEmpty())
            return fail(at, QStringLiteral("must not be empty"));
        if (!checkFiles)
            return true;
        // Really opening the file shows whether this process may read it; the content is not
        // looked at here. A relative path counts from the working directory, not from the folder
        // of the configuration file.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return fail(at, QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
        return true;
    }
};

// A topic level sequence of its own: no wildcards, no empty level.
bool validPrefix(const QString &prefix)
{
    if (prefix.isEmpty() || prefix.contains(QLatin1Char('+')) || prefix.contains(QLatin1Char('#')))
        return false;
    // Splitting "a//b", "/a" or "a/" leaves an empty part, and each of them is refused.
    return !prefix.split(QLatin1Char('/')).contains(QString());
}

// "D8:B0:4C:00:00:01", "d8-b0-4c-00-00-01" or "d8b04c000001".
QString normalMac(const QString &text)
{
    // The first separator is captured and must repeat, so "d8:b0-4c-00-00-01" fails. The capture
    // may be empty, which admits twelve bare digits. Every form ends up as the same lower-case
    // hex, and text that does not fit gives an empty string.
    static const QRegularExpression form(QStringLiteral(
        "^[0-9A-Fa-f]{2}([:-]?)[0-9A-Fa-f]{2}(\\1[0-9A-Fa-f]{2}){4}$"));
    if (!form.match(text).hasMatch())
        return {};
    QString hex = text;
    hex.remove(QLatin1Char(':')).remove(QLatin1Char('-'));
    return hex.toLower();
}

// Runs through all checks without leaving early. Only the URL is guarded by failed(), because its
// parts are worth taking apart only if it was read as a string.
void readBroker(Checker &c, const QJsonObject &m, BrokerSettings &b)
{
    c.onlyKeys(m, QStringLiteral("mqtt"),
               {QStringLiteral("url"), QStringLiteral("username"), QStringLiteral("password_file"),
                QStringLiteral("client_id"), QStringLiteral("topic_prefix"), QStringLiteral("discovery_prefix"),
                QStringLiteral("ca_file"), QStringLiteral("client_cert"), QStringLiteral("client_key"),
                QStringLiteral("insecure")});
    if (!m.contains(QStringLiteral("url")))
        c.fail(QStringLiteral("mqtt.url"), QStringLiteral("missing"));
    c.string(m, QStringLiteral("url"), QStringLiteral("mqtt.url"), b.url);
    if (!c.failed()) {
        const QUrl url(b.url, QUrl::StrictMode);
        const QString scheme = url.scheme();
        // Anything beyond scheme, host and port is refused, even a lone "/" at the end.
        // Credentials in the URL are refused too; they have keys of their own.
        if (!url.isValid() || (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts"))
            || url.host().isEmpty() || !url.path().isEmpty() || url.hasQuery() || !url.userInfo().isEmpty()) {
            c.fail(QStringLiteral("mqtt.url"), QStringLiteral("must be mqtt://HOST[:PORT] or mqtts://HOST[:PORT]"));
        } else {
            b.tls = scheme == QLatin1String("mqtts");
            b.host = url.host();
            // Without a port in the URL, mqtts gets 8883 and mqtt 1883. An explicit port 0 is what
            // the next test catches.
            const int port = url.port(b.tls ? 8883 : 1883);
            if (port < 1)
                c.fail(QStringLiteral("mqtt.url"), QStringLiteral("port must be 1 to 65535"));
            b.port = quint16(port);
        }
    }
    c.string(m, QStringLiteral("username"), QStringLiteral("mqtt.username"), b.username);
    c.string(m, QStringLiteral("password_file"), QStringLiteral("mqtt.password_file"), b.passwordFile);
    // Asks for the key and not for the value: an absent key is fine, while a key with an empty
    // string is an error from readable().
    if (m.contains(QStringLiteral("password_file")))
        c.readable(b.passwordFile, QStringLiteral("mqtt.password_file"));
    if (!b.passwordFile.isEmpty() && b.username.isEmpty())
        c.fail(QStringLiteral("mqtt.username"), QStringLiteral("needed with a password_file"));
    c.string(m, QStringLiteral("client_id"), QStringLiteral("mqtt.client_id"), b.clientId);
    static const QRegularExpression idForm(QStringLiteral("^[A-Za-z0-9_.-]{1,64}$"));
    // Also runs when the key is absent, so the default client id has to fit the pattern as well.
    // The same goes for the default prefixes below.
    if (!idForm.match(b.clientId).hasMatch())
        c.fail(QStringLiteral("mqtt.client_id"), QStringLiteral("must be 1 to 64 of A-Z a-z 0-9 _ . -"));
    c.string(m, QStringLiteral("topic_prefix"), QStringLiteral("mqtt.topic_prefix"), b.topicPrefix);
    if (!validPrefix(b.topicPrefix))
        c.fail(QStringLiteral("mqtt.topic_prefix"), QStringLiteral("must be topic levels without + # or empty levels"));
    c.string(m, QStringLiteral("discovery_prefix"), QStringLiteral("mqtt.discovery_prefix"), b.discoveryPrefix);
    if (!validPrefix(b.discoveryPrefix))
        c.fail(QStringLiteral("mqtt.discovery_prefix"),
               QStringLiteral("must be topic levels without + # or empty levels"));
    // Each pair joins a key to the member it fills, so the three files share one check and the
    // value is written through the pointer.
    for (const auto &[key, out] : {std::pair{QStringLiteral("ca_file"), &b.caFile},
                                   std::pair{QStringLiteral("client_cert"), &b.clientCert},
                                   std::pair{QStringLiteral("client_key"), &b.clientKey}}) {
        const QString at = QStringLiteral("mqtt.") + key;
        c.string(m, key, at, *out);
        if (m.contains(key))
            c.readable(*out, at);
    }
    // True when exactly one of the two is set. The error names the missing one, since that is the
    // key to add.
    if (b.clientCert.isEmpty() != b.clientKey.isEmpty())
        c.fail(b.clientCert.isEmpty() ? QStringLiteral("mqtt.client_cert") : QStringLiteral("mqtt.client_key"),
               QStringLiteral("client_cert and client_key go together"));
    // The key file needs no test of its own here, because a key without a certificate has already
    // failed above.
    if (!b.tls && (!b.caFile.isEmpty() || !b.clientCert.isEmpty()))
        c.fail(b.caFile.isEmpty() ? QStringLiteral("mqtt.client_cert") : QStringLiteral("mqtt.ca_file"),
               QStringLiteral("only with an mqtts:// url"));
    c.boolean(m, QStringLiteral("insecure"), QStringLiteral("mqtt.insecure"), b.insecure);
}

void readDevices(Checker &c, const QJsonValue &value, QList<DeviceSettings> &devices)
{
    if (value.isUndefined())
        return;
    if (!value.isArray()) {
        c.fail(QStringLiteral("devices"), QStringLiteral("must be a list"));
        return;
    }
    QSet<QString> macs;
    QSet<QString> addresses;
    const QJsonArray list = value.toArray();
    // Stops after the first entry with an error. That entry may still have been appended, but the
    // list is dropped along with the failed configuration.
    for (int i = 0; i < list.size() && !c.failed(); ++i) {
        const QString at = QStringLiteral("devices[%1]").arg(i);
        if (!list.at(i).isObject()) {
            c.fail(at, QStringLiteral("must be an object"));
            return;
        }
        const QJsonObject d = list.at(i).toObject();
        c.onlyKeys(d, at,
                   {QStringLiteral("mac"), QStringLiteral("address"), QStringLiteral("name"), QStringLiteral("username"),
                    QStringLiteral("password_file"), QStringLiteral("port"), QStringLiteral("unit")});
        DeviceSettings s;
        // The text as written is kept for the messages, while s.mac holds the normal form.
        // Comparing normal forms finds "D8:B0:4C:00:00:01" and "d8b04c000001" to be the same
        // device.
        QString mac;
        c.string(d, QStringLiteral("mac"), at + QStringLiteral(".mac"), mac);
        if (d.contains(QStringLiteral("mac"))) {
            s.mac = normalMac(mac);
            if (s.mac.isEmpty())
                c.fail(at + QStringLiteral(".mac"), QStringLiteral("not a MAC address: %1").arg(mac));
            else if (macs.contains(s.mac))
                c.fail(at + QStringLiteral(".mac"), QStringLiteral("listed twice: %1").arg(mac));
            macs.insert(s.mac);
        }
        c.string(d, QStringLiteral("address"), at + QStringLiteral(".address"), s.address);
        if (d.contains(QStringLiteral("address"))) {
            QHostAddress a;
            // The count of dots demands all four parts, so a short form such as "10.1" is refused.
            if (!a.setAddress(s.address) || a.protocol() != QAbstractSocket::IPv4Protocol
                || s.address.count(QLatin1Char('.')) != 3)
                c.fail(at + QStringLiteral(".address"), QStringLiteral("not an IPv4 address: %1").arg(s.address));
            else if (addresses.contains(a.toString()))
                c.fail(at + QStringLiteral(".address"), QStringLiteral("listed twice: %1").arg(s.address));
            // The uniform spelling is stored, so that duplicates are recognised whatever way they
            // were written.
            s.address = a.toString();
            addresses.insert(s.address);
        }
        // One of the two is enough, because the bridge's search can supply the other.
        if (s.mac.isEmpty() && s.address.isEmpty())
            c.fail(at, QStringLiteral("needs a mac or an address"));
        c.string(d, QStringLiteral("name"), at + QStringLiteral(".name"), s.name);
        c.string(d, QStringLiteral("username"), at + QStringLiteral(".username"), s.username);
        if (s.username.size() > 6)
            c.fail(at + QStringLiteral(".username"), QStringLiteral("6 characters at most"));
        c.string(d, QStringLiteral("password_file"), at + QStringLiteral(".password_file"), s.passwordFile);
        if (d.contains(QStringLiteral("password_file")))
            c.readable(s.passwordFile, at + QStringLiteral(".password_file"));
        // integer() fills an int while the setting has 16 bits, hence the detour. It starts from
        // the default port, and the range given makes the cast back lossless.
        int port = s.port;
        c.integer(d, QStringLiteral("port"), at + QStringLiteral(".port"), 1, 65535, port);
        s.port = quint16(port);
        // The default unit is the position in the list counted from 1, so the third device gets 3
        // unless it names another.
        s.unit = i + 1;
        c.integer(d, QStringLiteral("unit"), at + QStringLiteral(".unit"), 1, 247, s.unit);
        devices.append(s);
    }
    // Default numbers take part as well: if the first device asks for unit 2 and the second gives
    // none, the second also gets 2 and is reported.
    QSet<int> units;
    for (int i = 0; i < devices.size() && !c.failed(); ++i) {
        if (units.contains(devices.at(i).unit))
            c.fail(QStringLiteral("devices[%1].unit").arg(i), QStringLiteral("unit %1 used twice").arg(devices.at(i).unit));
        units.insert(devices.at(i).unit);
    }
}

// "HOST:PORT", "[IPV6]:PORT", "HOST" (port 502) or ":PORT" (loopback).
bool parseListen(const QString &text, ModbusSettings &m)
{
    // Taken whole unless a port can be split off. An IPv6 address without brackets, such as "::1",
    // has more than one colon, enters neither branch below and stays a host with the default port.
    QString host = text;
    QString port;
    if (text.startsWith(QLatin1Char('['))) {
        // For "[::1]:502" the bracket closes at index 4, the host is the 3 characters from index
        // 1, "::1", and the rest is ":502". An empty rest is allowed and leaves the port at its
        // default; a lone colon is not.
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':')))
            return false;
        port = rest.mid(1);
        if (rest == QLatin1String(":"))
            return false;
    } else if (text.count(QLatin1Char(':')) == 1) {
        // ":1502" splits into an empty host and the port 1502.
        host = text.section(QLatin1Char(':'), 0, 0);
        port = text.section(QLatin1Char(':'), 1);
        if (port.isEmpty())
            return false;
    }
    // setAddress writes the host as part of the test. It takes numeric addresses only, so host
    // names are refused, and the dots and colons rule out shortened IPv4 forms. An empty host
    // leaves the preset one in place.
    if (!host.isEmpty() && (!m.host.setAddress(host) || (host.count(QLatin1Char('.')) != 3 && !host.contains(QLatin1Char(':')))))
        return false;
    if (!port.isEmpty()) {
        bool ok = false;
        // Text that is no number gives ok false, and a number beyond 65535 is stopped before the
        // cast could cut it down.
        const uint p = port.toUInt(&ok);
        if (!ok || p < 1 || p > 65535)
            return false;
        m.port = quint16(p);
    }
    return true;
}

void readModbus(Checker &c, const QJsonValue &value, ModbusSettings &m)
{
    if (value.isUndefined())
        return;
    if (!value.isObject()) {
        c.fail(QStringLiteral("modbus"), QStringLiteral("must be an object"));
        return;
    }
    const QJsonObject o = value.toObject();
    c.onlyKeys(o, QStringLiteral("modbus"), {QStringLiteral("listen"), QStringLiteral("allow")});
    c.string(o, QStringLiteral("listen"), QStringLiteral("modbus.listen"), m.listen);
    // The test for an empty string is needed because parseListen accepts one: host and port would
    // both keep their defaults. A key that is written out must say something.
    if (o.contains(QStringLiteral("listen")) && !c.failed() && (m.listen.isEmpty() || !parseListen(m.listen, m)))
        c.fail(QStringLiteral("modbus.listen"), QStringLiteral("must be HOST:PORT, [IPV6]:PORT, HOST or :PORT"));
    const QJsonValue allow = o.value(QStringLiteral("allow"));
    if (allow.isUndefined() || c.failed())
        return;
    // An empty list is refused instead of being given a meaning; leaving the key out keeps the
    // preset list.
    if (!allow.isArray() || allow.toArray().isEmpty()) {
        c.fail(QStringLiteral("modbus.allow"), QStringLiteral("must be a list of addresses or subnets"));
        return;
    }
    const QJsonArray list = allow.toArray();
    for (int i = 0; i < list.size(); ++i) {
        const QString at = QStringLiteral("modbus.allow[%1]").arg(i);
        const QString text = list.at(i).toString();
        QPair<QHostAddress, int> subnet = QHostAddress::parseSubnet(text);
        // A bare address is that host alone.
        if (!text.contains(QLatin1Char('/')) && !subnet.first.isNull())
            subnet.second = subnet.first.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128;
        // An entry that is not a string was read as empty text and fails here too. The cast to
        // void drops fail's result, so that one statement can report and leave.
        if (!list.at(i).isString() || subnet.first.isNull())
            return void(c.fail(at, QStringLiteral("not an address or subnet such as 10.0.5.0/24")));
        m.allow.append(subnet);
    }
}

} // namespace

ConfigReader::Result ConfigReader::read(const QByteArray &json, bool checkFiles)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // The field stays empty in both errors here, since no key can be named before there is an
    // object to look into.
    if (error.error != QJsonParseError::NoError)
        return {std::nullopt, {}, QStringLiteral("not JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset)};
    if (!doc.isObject())
        return {std::nullopt, {}, QStringLiteral("not a JSON object")};
    const QJsonObject root = doc.object();
    Checker c;
    c.checkFiles = checkFiles;
    DaemonConfig config;
    c.onlyKeys(root, QString(),
               {QStringLiteral("mqtt"), QStringLiteral("poll_ms"), QStringLiteral("devices"), QStringLiteral("discover"),
                QStringLiteral("state_file"), QStringLiteral("modbus")});
    const QJsonValue mqtt = root.value(QStringLiteral("mqtt"));
    // No broker is allowed when the Modbus front serves (checked below).
    if (mqtt.isObject())
        readBroker(c, mqtt.toObject(), config.mqtt);
    else if (!mqtt.isUndefined())
        c.fail(QStringLiteral("mqtt"), QStringLiteral("must be an object"));
    c.integer(root, QStringLiteral("poll_ms"), QStringLiteral("poll_ms"), DaemonConfig::MinPollMs,
              DaemonConfig::MaxPollMs, config.pollMs);
    readDevices(c, root.value(QStringLiteral("devices")), config.devices);
    readModbus(c, root.value(QStringLiteral("modbus")), config.modbus);
    c.boolean(root, QStringLiteral("discover"), QStringLiteral("discover"), config.discover);
    c.string(root, QStringLiteral("state_file"), QStringLiteral("state_file"), config.stateFile);
    // Needs both sections, so it can run only after readModbus. It asks whether mqtt is absent: a
    // value of the wrong type has already been reported.
    if (!c.failed() && mqtt.isUndefined() && !config.modbus.enabled())
        c.fail(QStringLiteral("mqtt"), QStringLiteral("missing, and no modbus.listen: nothing to serve"));
    // An empty or absent device list is fine as long as discover can add devices.
    if (!c.failed() && config.devices.isEmpty() && !config.discover)
        c.fail(QStringLiteral("devices"), QStringLiteral("no device and no discover: nothing to bridge"));
    // The one place where collected errors take effect. The half-filled config is left behind, and
    // the caller gets no configuration at all.
    if (c.failed())
        return {std::nullopt, c.field, c.message};
    return {config, {}, {}};
}

// A file that cannot be opened is reported like any other error, with no field. checkFiles
// concerns only the files named inside the configuration, not this one.
ConfigReader::Result ConfigReader::readFile(const QString &path, bool checkFiles)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {std::nullopt, {}, QStringLiteral("cannot read %1: %2").arg(path, f.errorString())};
    return read(f.readAll(), checkFiles);
}
