// tarvexd's configuration and command line: a full example read into its
// values, each wrong field named, the files it names checked, and the
// options of the command line.

#include "ConfigReader.h"
#include "DaemonCommandLine.h"
#include "SecretFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// JSON written with single quotes, for readable tables.
QByteArray j(const char *text)
{
    // Every single quote is replaced, so a text given here can hold no apostrophe of its own. The
    // result may be a fragment, such as "url": 5, for a caller to splice into a larger document.
    return QByteArray(text).replace('\'', '"');
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot of
// the same name without that ending runs once per row. The two are tied by slot and column names
// alone, so rename them together; namesWrongField() stands far below its table.
class TestDaemonConfig : public QObject
{
    Q_OBJECT

private slots:
    // The password and CA files must exist before the read, because a path that cannot be found is
    // an error of its own field. Their content is no real certificate: the test expects the
    // configuration to be accepted all the same.
    void readsFullExample()
    {
        // The directory and its files are deleted when dir goes out of scope, so it has to outlive
        // the read.
        QTemporaryDir dir;
        const QString pass = dir.filePath(QStringLiteral("mqtt.pass"));
        const QString ca = dir.filePath(QStringLiteral("ca.pem"));
        // Each file is closed by the end of its pass, which also flushes it, so both are complete
        // on disk before the reader looks for them.
        for (const QString &path : {pass, ca}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x\n");
        }
        // The URL names no port on purpose: the port expected below has to come from the mqtts
        // scheme.
        const QJsonObject mqtt{
            {QStringLiteral("url"), QStringLiteral("mqtts://broker.lan")},
            {QStringLiteral("username"), QStringLiteral("tarvex")},
            {QStringLiteral("password_file"), pass},
            {QStringLiteral("client_id"), QStringLiteral("tarvexd-site1")},
            {QStringLiteral("topic_prefix"), QStringLiteral("site/tarvex")},
            {QStringLiteral("discovery_prefix"), QStringLiteral("ha")},
            {QStringLiteral("ca_file"), ca},
        };
        // One device is known by its MAC and the other by its address, which shows that either is
        // enough. Only the second sets a port, so the first must fall back to the default.
        const QJsonArray devices{
            QJsonObject{{QStringLiteral("mac"), QStringLiteral("D8:B0:4C:00:00:01")}, {QStringLiteral("name"), QStringLiteral("Hall")}},
            QJsonObject{{QStringLiteral("address"), QStringLiteral("10.0.5.20")}, {QStringLiteral("password_file"), pass},
                        {QStringLiteral("port"), 9000}},
        };
        // QJsonDocument does the quoting here, so a temporary path is escaped correctly whatever
        // characters it holds.
        const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("mqtt"), mqtt},
                                                          {QStringLiteral("poll_ms"), 250},
                                                          {QStringLiteral("devices"), devices},
                                                          {QStringLiteral("discover"), true},
                                                          {QStringLiteral("state_file"), QStringLiteral("/tmp/x.json")}})
                                    .toJson();
        const ConfigReader::Result r = ConfigReader::read(json);
        // A failed check leaves the test at once, so the dereference below is not reached with an
        // empty result. The field and message say what the reader objected to.
        QVERIFY2(r.config, qPrintable(r.field + QLatin1String(": ") + r.message));
        const DaemonConfig &c = *r.config;
        QCOMPARE(c.mqtt.host, QStringLiteral("broker.lan"));
        // QCOMPARE wants the same type on both sides, hence the quint16 around the literal.
        QCOMPARE(c.mqtt.port, quint16(8883));
        QVERIFY(c.mqtt.tls);
        QVERIFY(!c.mqtt.insecure);
        QCOMPARE(c.mqtt.username, QStringLiteral("tarvex"));
        QCOMPARE(c.mqtt.passwordFile, pass);
        QCOMPARE(c.mqtt.clientId, QStringLiteral("tarvexd-site1"));
        QCOMPARE(c.mqtt.topicPrefix, QStringLiteral("site/tarvex"));
        QCOMPARE(c.mqtt.discoveryPrefix, QStringLiteral("ha"));
        QCOMPARE(c.mqtt.caFile, ca);
        QCOMPARE(c.pollMs, 250);
        QCOMPARE(c.devices.size(), 2);
        // MACs are stored in one form, lower case without separators: D8:B0:4C:00:00:01 becomes
        // d8b04c000001.
        QCOMPARE(c.devices.at(0).mac, QStringLiteral("d8b04c000001"));
        QCOMPARE(c.devices.at(0).name, QStringLiteral("Hall"));
        QCOMPARE(c.devices.at(0).port, quint16(8899));
        // A device given by MAC alone keeps an empty address; the reader does not make one up.
        QVERIFY(c.devices.at(0).address.isEmpty());
        QCOMPARE(c.devices.at(1).address, QStringLiteral("10.0.5.20"));
        QCOMPARE(c.devices.at(1).passwordFile, pass);
        QCOMPARE(c.devices.at(1).port, quint16(9000));
        QVERIFY(c.discover);
        QCOMPARE(c.stateFile, QStringLiteral("/tmp/x.json"));
    }

    // The smallest configuration with a broker: one URL and one device. The values checked here
    // are what users get for keys they leave out, so changing a default means changing this test
    // too.
    void defaults()
    {
        const ConfigReader::Result r =
            ConfigReader::read(j("{'mqtt': {'url': 'mqtt://127.0.0.1'}, 'devices': [{'mac': 'd8b04c000001'}]}"));
        QVERIFY(r.config);
        // The port follows the scheme: 1883 for mqtt, against 8883 for mqtts in the full example.
        QCOMPARE(r.config->mqtt.port, quint16(1883));
        QVERIFY(!r.config->mqtt.tls);
        QCOMPARE(r.config->mqtt.topicPrefix, QStringLiteral("tarvex"));
        QCOMPARE(r.config->mqtt.discoveryPrefix, QStringLiteral("homeassistant"));
        QCOMPARE(r.config->mqtt.clientId, QStringLiteral("tarvexd"));
        QCOMPARE(r.config->pollMs, 1000);
        QVERIFY(!r.config->discover);
    }

    // Each row is meant to hold a single fault, so the field reported does not depend on the order
    // in which the reader checks. Nested fields are written as a path, with list entries counted
    // from 0.
    void namesWrongField_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        const QByteArray dev = j("'devices': [{'mac': 'D8:B0:4C:00:00:01'}]");
        // Wraps the members of the mqtt object into a document. With "url": 5 it gives {"mqtt":
        // {"url": 5}, "devices": [...]}. An empty rest means the one good device, so a row that
        // adds a top-level key has to pass dev along with it.
        const auto with = [&](const QByteArray &mqtt, const QByteArray &rest = QByteArray()) {
            return "{\"mqtt\": {" + mqtt + "}, " + (rest.isEmpty() ? dev : rest) + "}";
        };
        // When the document as a whole cannot be used, there is no field to name and the field
        // stays empty.
        QTest::newRow("no JSON") << QByteArray("{\"mqtt\": ") << QString();
        QTest::newRow("array") << QByteArray("[]") << QString();
        // There is no modbus section here either. With a Modbus listener the broker may be left
        // out, as modbusAloneNeedsNoBroker() shows.
        QTest::newRow("no mqtt") << QByteArray("{" + dev + "}") << QStringLiteral("mqtt");
        QTest::newRow("mqtt list") << QByteArray("{\"mqtt\": [], " + dev + "}") << QStringLiteral("mqtt");
        // The mqtt object is there but empty, so the error moves down to the key missing inside
        // it.
        QTest::newRow("no url") << with("") << QStringLiteral("mqtt.url");
        QTest::newRow("url scheme") << with(j("'url': 'http://b'")) << QStringLiteral("mqtt.url");
        QTest::newRow("url path") << with(j("'url': 'mqtt://b/x'")) << QStringLiteral("mqtt.url");
        // 70000 is above 65535, the highest TCP port.
        QTest::newRow("url port") << with(j("'url': 'mqtt://b:70000'")) << QStringLiteral("mqtt.url");
        // User name and password have keys of their own and are refused inside the URL.
        QTest::newRow("url credentials") << with(j("'url': 'mqtt://u:p@b'")) << QStringLiteral("mqtt.url");
        QTest::newRow("url number") << with(j("'url': 5")) << QStringLiteral("mqtt.url");
        // A password written straight into the configuration is an unknown key; password_file is
        // the one that is read.
        QTest::newRow("unknown mqtt key") << with(j("'url': 'mqtt://b', 'password': 'x'")) << QStringLiteral("mqtt.password");
        // A misspelt poll_ms is an error. Were it ignored, the default interval would apply
        // without a word.
        QTest::newRow("unknown key") << with(j("'url': 'mqtt://b'"), dev + j(", 'pollms': 5")) << QStringLiteral("pollms");
        QTest::newRow("missing password file")
            << with(j("'url': 'mqtt://b', 'username': 'u', 'password_file': '/nonexistent/x'"))
            << QStringLiteral("mqtt.password_file");
        QTest::newRow("client id") << with(j("'url': 'mqtt://b', 'client_id': 'a b'")) << QStringLiteral("mqtt.client_id");
        // The # is an MQTT wildcard, allowed in subscriptions but not in a topic that is published
        // to.
        QTest::newRow("prefix wildcard") << with(j("'url': 'mqtt://b', 'topic_prefix': 't/#'")) << QStringLiteral("mqtt.topic_prefix");
        // Two slashes in a row enclose a topic level with no name.
        QTest::newRow("prefix empty level") << with(j("'url': 'mqtt://b', 'topic_prefix': 't//x'")) << QStringLiteral("mqtt.topic_prefix");
        QTest::newRow("discovery prefix") << with(j("'url': 'mqtt://b', 'discovery_prefix': ''")) << QStringLiteral("mqtt.discovery_prefix");
        QTest::newRow("insecure string") << with(j("'url': 'mqtts://b', 'insecure': 'yes'")) << QStringLiteral("mqtt.insecure");
        // 50 is below the lowest interval accepted, while the 250 of the full example is allowed.
        // The exact limit is not pinned by these rows.
        QTest::newRow("poll too fast") << with(j("'url': 'mqtt://b'"), dev + j(", 'poll_ms': 50")) << QStringLiteral("poll_ms");
        // 500.5 is large enough but not a whole number, and it is refused instead of rounded.
        QTest::newRow("poll fraction") << with(j("'url': 'mqtt://b'"), dev + j(", 'poll_ms': 500.5")) << QStringLiteral("poll_ms");
        QTest::newRow("devices object") << with(j("'url': 'mqtt://b'"), j("'devices': {}")) << QStringLiteral("devices");
        QTest::newRow("no devices") << with(j("'url': 'mqtt://b'"), j("'devices': []")) << QStringLiteral("devices");
        // Five pairs make ten hex digits where a MAC has twelve.
        QTest::newRow("bad mac") << with(j("'url': 'mqtt://b'"), j("'devices': [{'mac': 'D8:B0:4C:00:00'}]"))
                                 << QStringLiteral("devices[0].mac");
        // Duplicates are found after both MACs are brought to the same form, so different
        // separators and case do not hide them. The later entry is the one named.
        QTest::newRow("mac twice") << with(j("'url': 'mqtt://b'"), j("'devices': [{'mac': 'd8b04c000001'}, {'mac': 'D8-B0-4C-00-00-01'}]"))
                                   << QStringLiteral("devices[1].mac");
        // Three parts are not taken as a short form; some parsers would read 10.0.5 as 10.0.0.5.
        QTest::newRow("bad address") << with(j("'url': 'mqtt://b'"), j("'devices': [{'address': '10.0.5'}]"))
                                     << QStringLiteral("devices[0].address");
        // Either mac or address would do, so no single key is at fault and the entry itself is
        // named.
        QTest::newRow("neither") << with(j("'url': 'mqtt://b'"), j("'devices': [{'name': 'Hall'}]")) << QStringLiteral("devices[0]");
        QTest::newRow("device key") << with(j("'url': 'mqtt://b'"), j("'devices': [{'mac': 'd8b04c000001', 'pass': 'x'}]"))
                                    << QStringLiteral("devices[0].pass");
        QTest::newRow("device port") << with(j("'url': 'mqtt://b'"), j("'devices': [{'mac': 'd8b04c000001', 'port': 0}]"))
                                     << QStringLiteral("devices[0].port");
        // Adds a modbus value to a document with a good broker URL. The value is raw JSON, so "[]"
        // ends the document with "modbus": []. Devices can be replaced for the rows about units.
        const auto withModbus = [&](const QByteArray &modbus, const QByteArray &devices = QByteArray()) {
            return with(j("'url': 'mqtt://b'"), (devices.isEmpty() ? dev : devices) + ", \"modbus\": " + modbus);
        };
        QTest::newRow("modbus list") << withModbus("[]") << QStringLiteral("modbus");
        QTest::newRow("modbus key") << withModbus(j("{'port': 502}")) << QStringLiteral("modbus.port");
        QTest::newRow("listen number") << withModbus(j("{'listen': 502}")) << QStringLiteral("modbus.listen");
        // An empty listen is an error, whereas leaving the key out simply keeps Modbus off, as the
        // "no listen" row of modbus_data() expects.
        QTest::newRow("listen empty") << withModbus(j("{'listen': ''}")) << QStringLiteral("modbus.listen");
        QTest::newRow("listen port") << withModbus(j("{'listen': '127.0.0.1:0'}")) << QStringLiteral("modbus.listen");
        QTest::newRow("listen port text") << withModbus(j("{'listen': '127.0.0.1:modbus'}")) << QStringLiteral("modbus.listen");
        // The host must be a literal address; names are not looked up.
        QTest::newRow("listen host") << withModbus(j("{'listen': 'plc.lan:502'}")) << QStringLiteral("modbus.listen");
        QTest::newRow("listen short") << withModbus(j("{'listen': '10.1:502'}")) << QStringLiteral("modbus.listen");
        QTest::newRow("allow string") << withModbus(j("{'listen': ':502', 'allow': '10.0.5.0/24'}")) << QStringLiteral("modbus.allow");
        // An empty list is refused, while a missing one is accepted and read as no subnets.
        QTest::newRow("allow empty") << withModbus(j("{'listen': ':502', 'allow': []}")) << QStringLiteral("modbus.allow");
        // The first subnet is good and the second has a prefix longer than the 32 bits of an IPv4
        // address, so the index in the field must be 1.
        QTest::newRow("allow subnet") << withModbus(j("{'listen': ':502', 'allow': ['10.0.5.0/24', '10.0.6.0/33']}"))
                                      << QStringLiteral("modbus.allow[1]");
        QTest::newRow("allow word") << withModbus(j("{'listen': ':502', 'allow': ['lan']}")) << QStringLiteral("modbus.allow[0]");
        // Modbus gives single devices the units 1 to 247; this row and the next lie just outside
        // both ends.
        QTest::newRow("unit 0") << withModbus(j("{'listen': ':502'}"), j("'devices': [{'mac': 'd8b04c000001', 'unit': 0}]"))
                                << QStringLiteral("devices[0].unit");
        QTest::newRow("unit 248") << withModbus(j("{'listen': ':502'}"), j("'devices': [{'mac': 'd8b04c000001', 'unit': 248}]"))
                                  << QStringLiteral("devices[0].unit");
        // The second device's default unit is 2, the one the first took.
        QTest::newRow("unit twice") << withModbus(j("{'listen': ':502'}"),
                                                  j("'devices': [{'mac': 'd8b04c000001', 'unit': 2}, {'mac': 'd8b04c000002'}]"))
                                    << QStringLiteral("devices[1].unit");
        QTest::newRow("discover") << with(j("'url': 'mqtt://b'"), dev + j(", 'discover': 1")) << QStringLiteral("discover");
    }

    // The expected subnets are written as address/prefix, the form modbus() turns the parsed pairs
    // back into.
    void modbus_data()
    {
        QTest::addColumn<QByteArray>("modbus");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QStringList>("allow");
        QTest::newRow("none") << QByteArray() << false << QStringLiteral("127.0.0.1") << 502 << QStringList{};
        // Without listen the server stays off, yet allow is still read and host and port keep
        // their defaults.
        QTest::newRow("no listen") << j("{'allow': ['10.0.5.0/24']}") << false << QStringLiteral("127.0.0.1") << 502
                                   << QStringList{QStringLiteral("10.0.5.0/24")};
        QTest::newRow("host and port") << j("{'listen': '10.0.5.2:1502'}") << true << QStringLiteral("10.0.5.2") << 1502
                                       << QStringList{};
        QTest::newRow("host") << j("{'listen': '0.0.0.0'}") << true << QStringLiteral("0.0.0.0") << 502 << QStringList{};
        // A port alone keeps the loopback host, so serving other machines takes an explicit
        // address such as 0.0.0.0.
        QTest::newRow("port") << j("{'listen': ':5020'}") << true << QStringLiteral("127.0.0.1") << 5020 << QStringList{};
        // The brackets keep the colons of the address apart from the one before the port. They are
        // not part of the stored host.
        QTest::newRow("ipv6") << j("{'listen': '[::1]:502'}") << true << QStringLiteral("::1") << 502 << QStringList{};
        QTest::newRow("allow") << j("{'listen': '0.0.0.0:502', 'allow': ['10.0.5.0/24', '10.0.6.9', '10.1.2.3/16']}") << true
                               << QStringLiteral("0.0.0.0") << 502
                               << QStringList{QStringLiteral("10.0.5.0/24"), QStringLiteral("10.0.6.9/32"),
                                              QStringLiteral("10.1.0.0/16")};
    }

    void modbus()
    {
        QFETCH(QByteArray, modbus);
        QFETCH(bool, enabled);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QStringList, allow);
        // The outer brace is left open so that the modbus member can still be appended; the call
        // to read() closes it.
        QByteArray json = j("{'mqtt': {'url': 'mqtt://b'}, 'devices': [{'mac': 'd8b04c000001'}]");
        if (!modbus.isEmpty())
            json += ", \"modbus\": " + modbus;
        const ConfigReader::Result r = ConfigReader::read(json + "}");
        QVERIFY2(r.config, qPrintable(r.field + QLatin1String(": ") + r.message));
        const ModbusSettings &m = r.config->modbus;
        QCOMPARE(m.enabled(), enabled);
        QCOMPARE(m.host.toString(), host);
        QCOMPARE(int(m.port), port);
        // The pairs are compared as text, so a mismatch is reported in the notation of the
        // configuration.
        QStringList subnets;
        for (const auto &[address, prefix] : m.allow)
            subnets << QStringLiteral("%1/%2").arg(address.toString()).arg(prefix);
        QCOMPARE(subnets, allow);
    }

    // The mqtt section is required only as long as no Modbus listener is set. Left out here, it
    // leaves the broker disabled and raises no error.
    void modbusAloneNeedsNoBroker()
    {
        const ConfigReader::Result r =
            ConfigReader::read(j("{'modbus': {'listen': ':5020'}, 'devices': [{'mac': 'd8b04c000001'}]}"));
        QVERIFY2(r.config, qPrintable(r.field + QLatin1String(": ") + r.message));
        QVERIFY(!r.config->mqtt.enabled());
        QVERIFY(r.config->modbus.enabled());
    }

    // Units follow the list from 1 unless a device names its own.
    void units()
    {
        const ConfigReader::Result r = ConfigReader::read(
            j("{'mqtt': {'url': 'mqtt://b'}, 'devices': [{'mac': 'd8b04c000001'}, {'mac': 'd8b04c000002', 'unit': 17}, "
              "{'mac': 'd8b04c000003'}]}"));
        QVERIFY(r.config);
        QList<int> units;
        for (const DeviceSettings &d : r.config->devices)
            units << d.unit;
        // The default is the position in the list, not the previous unit plus one: the third
        // device gets 3, although the second took 17.
        QCOMPARE(units, (QList<int>{1, 17, 3}));
    }

    // Runs the rows of namesWrongField_data(). A failure must leave config empty and carry both
    // the field and a message; the wording of the message is left open.
    void namesWrongField()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        const ConfigReader::Result r = ConfigReader::read(json);
        QVERIFY(!r.config);
        QCOMPARE(r.field, field);
        QVERIFY(!r.message.isEmpty());
    }

    void secretFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Only the first line counts, and its ending is dropped whether it is \n or \r\n. A
        // carriage return left behind would become part of the password.
        f.write("s3cret\r\nsecond line\n");
        f.close();
        // The mode is set explicitly because a new file's permissions depend on the umask of
        // whoever runs the test.
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(SecretFile::read(path), std::optional<QString>(QStringLiteral("s3cret")));
        QVERIFY(!SecretFile::readableByOthers(path));
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadOther));
        QVERIFY(SecretFile::readableByOthers(path));
        // A missing file gives no value at all, which callers can tell from an empty secret.
        QVERIFY(!SecretFile::read(dir.filePath(QStringLiteral("missing"))));
    }

    // Exit code 0 covers both a normal start and a finished request such as --help; runs tells
    // them apart. Usage errors give 2 and never run.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<bool>("checkOnly");
        QTest::addColumn<bool>("verbose");
        QTest::newRow("config") << QStringList{QStringLiteral("--config"), QStringLiteral("a.json")} << 0 << true << false << false;
        QTest::newRow("verbose") << QStringList{QStringLiteral("--verbose"), QStringLiteral("--config"), QStringLiteral("a.json")}
                                 << 0 << true << false << true;
        QTest::newRow("check") << QStringList{QStringLiteral("--check-config"), QStringLiteral("a.json")} << 0 << true << true << false;
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << false << false << false;
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0 << false << false << false;
        QTest::newRow("nothing") << QStringList{} << 2 << false << false << false;
        QTest::newRow("no file") << QStringList{QStringLiteral("--config")} << 2 << false << false << false;
        // Running and only checking exclude each other, even though each option has its file.
        QTest::newRow("both") << QStringList{QStringLiteral("--config"), QStringLiteral("a"), QStringLiteral("--check-config"),
                                             QStringLiteral("b")}
                              << 2 << false << false << false;
        QTest::newRow("password option") << QStringList{QStringLiteral("--config"), QStringLiteral("a"),
                                                        QStringLiteral("--password"), QStringLiteral("x")}
                                         << 2 << false << false << false;
    }

    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(bool, runs);
        QFETCH(bool, checkOnly);
        QFETCH(bool, verbose);
        // The parser expects the program name first, as in QCoreApplication::arguments(), so the
        // rows can leave it out.
        args.prepend(QStringLiteral("tarvexd"));
        const DaemonCommandLine::Outcome o = DaemonCommandLine::parse(args, QStringLiteral("9.9"));
        QCOMPARE(o.exitCode, exitCode);
        QCOMPARE(o.runs(), runs);
        QCOMPARE(o.checkOnly, checkOnly);
        QCOMPARE(o.verbose, verbose);
        // The rows that run all end with their file, so the last argument is the expected path. A
        // new row has to keep that order.
        if (runs)
            QCOMPARE(o.configFile, args.constLast());
    }

    // The texts come back in print instead of going to the terminal, which is what lets them be
    // compared here. The version is passed in, so the result does not depend on the build.
    void helpAndVersionTexts()
    {
        const auto help = DaemonCommandLine::parse({QStringLiteral("tarvexd"), QStringLiteral("--help")}, QStringLiteral("9.9"));
        QVERIFY(help.print.contains(QLatin1String("--check-config FILE")));
        const auto version = DaemonCommandLine::parse({QStringLiteral("tarvexd"), QStringLiteral("--version")}, QStringLiteral("9.9"));
        QCOMPARE(version.print, QStringLiteral("tarvexd 9.9\n"));
    }
};

// A core application is enough, so the test needs no display. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDaemonConfig)
#include "tst_daemonconfig.moc"
