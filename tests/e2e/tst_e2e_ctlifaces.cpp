// tarvexctl on a PC with two network cards, inside the test LAN's txhost
// (e2e_ifaces.sh ... ctl): eth0 10.66.0.1 with the default route, eth1
// 10.67.0.1; Site1 and Site2 on the first network, Office1 and the module
// Lamp9 on the second. TARVEX_CTL is the program; every run is bounded.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

// Starts the command-line program as a separate process and checks which network interface its
// device search and device lookup go through. The tests hand their arguments to one helper, which
// adds the JSON switch and returns exit code and parsed output; a second helper reduces a search
// result to a map from device name to interface. The class has no data members, so a test takes
// nothing from an earlier one.
class TestE2ECtlIfaces : public QObject
{
    Q_OBJECT

private slots:
    void searchReachesBothNetworks();
    void interfaceLimitsTheSearch_data();
    void interfaceLimitsTheSearch();
    void aDeviceOnTheSecondNetworkIsReached();
    void unknownInterfaceIsALocalError();

private:
    // Exit code and JSON document of one run.
    static std::pair<int, QJsonObject> run(const QStringList &args)
    {
        QProcess p;
        p.start(qEnvironmentVariable("TARVEX_CTL"), QStringList{QStringLiteral("--json")} + args);
        // False also when the program could not be started. Both cases give -1 and an empty
        // document, which matches none of the exit codes expected below (0, 3, 4).
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished(2000);
            return {-1, {}};
        }
        // After a crash the exit code means nothing, so -1 replaces it. Output that is not a JSON
        // object becomes an empty object, and lookups in it give empty strings.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QJsonDocument::fromJson(p.readAllStandardOutput()).object()};
    }
    // Interface of each device the search listed, by name.
    static QHash<QString, QString> interfacesByName(const QJsonObject &doc)
    {
        // Keyed by name: two devices with the same name would leave one entry, the later one.
        QHash<QString, QString> map;
        for (const QJsonValue &v : doc.value(QStringLiteral("devices")).toArray())
            map.insert(v.toObject().value(QStringLiteral("name")).toString(),
                       v.toObject().value(QStringLiteral("interface")).toString());
        return map;
    }
};

void TestE2ECtlIfaces::searchReachesBothNetworks()
{
    const auto [code, doc] = run({QStringLiteral("search")});
    QCOMPARE(code, 0);
    const QHash<QString, QString> found = interfacesByName(doc);
    QCOMPARE(found.size(), 4);
    QCOMPARE(found.value(QStringLiteral("Site1")), QStringLiteral("eth0"));
    QCOMPARE(found.value(QStringLiteral("Site2")), QStringLiteral("eth0"));
    QCOMPARE(found.value(QStringLiteral("Office1")), QStringLiteral("eth1"));
    QCOMPARE(found.value(QStringLiteral("Lamp9")), QStringLiteral("eth1"));
}

void TestE2ECtlIfaces::interfaceLimitsTheSearch_data()
{
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QStringList>("names");
    // Names must stand in sorted order, because the test sorts what it found before comparing:
    // Lamp9 before Office1.
    QTest::newRow("eth0") << "eth0" << QStringList{"Site1", "Site2"};
    QTest::newRow("eth1") << "eth1" << QStringList{"Lamp9", "Office1"};
}

void TestE2ECtlIfaces::interfaceLimitsTheSearch()
{
    QFETCH(QString, interface);
    QFETCH(QStringList, names);
    const auto [code, doc] = run({QStringLiteral("search"), QStringLiteral("--interface"), interface});
    QCOMPARE(code, 0);
    const QHash<QString, QString> found = interfacesByName(doc);
    // QHash returns its keys in no fixed order.
    QStringList listed = found.keys();
    listed.sort();
    QCOMPARE(listed, names);
    // Iterating a QHash yields its values, here the interfaces.
    for (const QString &i : found)
        QCOMPARE(i, interface);
}

void TestE2ECtlIfaces::aDeviceOnTheSecondNetworkIsReached()
{
    const auto [code, doc] = run({QStringLiteral("info"), QStringLiteral("D8:B0:4C:00:00:63")});
    QCOMPARE(code, 0);
    QCOMPARE(doc.value(QStringLiteral("device")).toObject().value(QStringLiteral("name")).toString(),
             QStringLiteral("Office1"));
    // Limited to the other network, it is not there.
    QCOMPARE(run({QStringLiteral("info"), QStringLiteral("D8:B0:4C:00:00:63"), QStringLiteral("--interface"),
                  QStringLiteral("eth0"), QStringLiteral("--timeout"), QStringLiteral("500")})
                 .first,
             3);
}

void TestE2ECtlIfaces::unknownInterfaceIsALocalError()
{
    const auto [code, doc] = run({QStringLiteral("search"), QStringLiteral("--interface"), QStringLiteral("wlan9")});
    // Differs from the 3 expected above for a device that is not found on a valid interface.
    QCOMPARE(code, 4);
    const QString error = doc.value(QStringLiteral("error")).toString();
    // The message has to repeat the rejected name and also mention an interface that exists.
    QVERIFY2(error.contains(QLatin1String("wlan9")) && error.contains(QLatin1String("eth1")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestE2ECtlIfaces)
#include "tst_e2e_ctlifaces.moc"
