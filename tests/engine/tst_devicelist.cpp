// The device list without any view: what a record does to an entry, the
// lookups by address and id, the signals the views follow, and the settings
// file's form of the list.

#include "DeviceList.h"
#include "settings/DeviceListEntry.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const Bytes6 Mac1{0xD8, 0xB0, 0x4C, 0, 0, 1};

DeviceParamRecord record(const QString &name)
{
    DeviceParamRecord r;
    strToFixedBuf(r.ucModName, name);
    return r;
}

DeviceRecord at(const QString &address)
{
    DeviceRecord r;
    r.address = address;
    return r;
}

} // namespace

class TestDeviceList : public QObject
{
    Q_OBJECT

private slots:
    // A record names the entry and gives its address; an all-zero MAC keeps
    // the one known before.
    void applyParameters()
    {
        DeviceRecord r;
        r.applyParameters(record(QStringLiteral("Hall")), QStringLiteral("10.66.0.11"), Mac1);
        QCOMPARE(untilFirstZero(r.nameText()), QStringLiteral("Hall"));
        QCOMPARE(r.addressText(), QStringLiteral("10.66.0.11"));
        QCOMPARE(r.mac, std::optional<Bytes6>(Mac1));
        QVERIFY(r.parameters);
        r.applyParameters(record(QStringLiteral("Yard")), QStringLiteral("10.66.0.12"), Bytes6{});
        QCOMPARE(untilFirstZero(r.nameText()), QStringLiteral("Yard"));
        QCOMPARE(r.mac, std::optional<Bytes6>(Mac1));
        DeviceRecord fresh;
        fresh.applyParameters(record(QStringLiteral("Barn")), QStringLiteral("10.66.0.13"), Bytes6{});
        QVERIFY(!fresh.mac);
        QCOMPARE(fresh.macOrZero(), Bytes6{});
    }

    // The first entry with exactly the address; ids stay with their entry
    // while indexes move.
    void lookups()
    {
        DeviceList list;
        list.add(at(QStringLiteral("10.66.0.11")));
        const int second = list.add(at(QStringLiteral("10.66.0.12")));
        list.add(at(QStringLiteral("10.66.0.12")));
        list.add(DeviceRecord{});
        QCOMPARE(list.indexOfAddress(QStringLiteral("10.66.0.12")), second);
        QCOMPARE(list.indexOfAddress(QStringLiteral("10.66.0.1")), -1);
        // An entry without an address is not the one with an empty address.
        QCOMPARE(list.indexOfAddress(QString()), -1);
        const quint64 id = list.at(second).id;
        QVERIFY(id != 0);
        list.remove(0);
        QCOMPARE(list.indexOfId(id), second - 1);
        list.remove(second - 1);
        QCOMPARE(list.indexOfId(id), -1);
        QCOMPARE(list.indexOfId(0), -1);
    }

    // The lookup by address follows every change of the list: an address
    // given, moved or taken from an entry, removals and a cleared list. The
    // first of two entries with one address answers until it leaves it.
    void addressLookupFollowsChanges()
    {
        const QString a = QStringLiteral("10.66.0.11");
        const QString b = QStringLiteral("10.66.0.12");
        DeviceList list;
        const int none = list.add(DeviceRecord{});
        list.add(at(b));
        const int dup = list.add(at(b));
        QCOMPARE(list.indexOfAddress(a), -1);
        list.update(none, [&](DeviceRecord &r) { r.address = a; });
        QCOMPARE(list.indexOfAddress(a), none);
        // An earlier entry takes an address a later one has.
        list.update(none, [&](DeviceRecord &r) { r.address = b; });
        QCOMPARE(list.indexOfAddress(b), none);
        QCOMPARE(list.indexOfAddress(a), -1);
        // The first one leaves it: the next one with it answers.
        list.update(none, [](DeviceRecord &r) { r.address.reset(); });
        QCOMPARE(list.indexOfAddress(b), 1);
        list.update(1, [&](DeviceRecord &r) { r.address = a; });
        QCOMPARE(list.indexOfAddress(b), dup);
        QCOMPARE(list.indexOfAddress(a), 1);
        list.remove(0);
        QCOMPARE(list.indexOfAddress(a), 0);
        QCOMPARE(list.indexOfAddress(b), dup - 1);
        list.add(at(a));
        QCOMPARE(list.indexOfAddress(a), 0);
        list.clear();
        QCOMPARE(list.indexOfAddress(a), -1);
        QCOMPARE(list.indexOfAddress(b), -1);
        const int again = list.add(at(a));
        QCOMPARE(list.indexOfAddress(a), again);
    }

    // The id is the list's: a change of the entry keeps it.
    void updateKeepsTheId()
    {
        DeviceList list;
        list.add(at(QStringLiteral("10.66.0.11")));
        const int index = list.add(at(QStringLiteral("10.66.0.12")));
        const quint64 id = list.at(index).id;
        list.update(index, [](DeviceRecord &r) { r.id = 1; });
        QCOMPARE(list.at(index).id, id);
        QCOMPARE(list.indexOfId(id), index);
    }

    // Views hear of every change but the parameters written to a device.
    void signalsForViews()
    {
        DeviceList list;
        QSignalSpy added(&list, &DeviceList::added);
        QSignalSpy changed(&list, &DeviceList::changed);
        QSignalSpy removed(&list, &DeviceList::removed);
        QSignalSpy cleared(&list, &DeviceList::cleared);
        list.add(DeviceRecord{});
        list.add(DeviceRecord{});
        QCOMPARE(added.size(), 2);
        QCOMPARE(added.at(1).at(0).toInt(), 1);
        list.update(1, [](DeviceRecord &r) { r.link = DeviceRecord::Link::Connected; });
        QCOMPARE(changed.size(), 1);
        QCOMPARE(list.at(1).link, DeviceRecord::Link::Connected);
        list.update(5, [](DeviceRecord &r) { r.remote = true; });
        QCOMPARE(changed.size(), 1);
        list.storeParameters(0, record(QStringLiteral("Asked")));
        QCOMPARE(changed.size(), 1);
        QVERIFY(list.at(0).parameters);
        list.remove(0);
        list.remove(3);
        QCOMPARE(removed.size(), 1);
        list.clear();
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(list.count(), 0);
    }

    void newEntriesTakeTheDefaultLogin()
    {
        DeviceList list;
        const LogRecord login = LogRecord::withCredentials(QStringLiteral("admin"), QStringLiteral("tesvo"));
        list.setDefaultLogin(login);
        const DeviceRecord r = list.newRecord();
        QCOMPARE(r.login.usrName, login.usrName);
        QCOMPARE(r.login.password, login.password);
        QVERIFY(!r.login.isLog);
    }

    // The settings file's entries and back: what it keeps survives, an
    // all-zero MAC stays unknown.
    void entriesRoundTrip()
    {
        DeviceList list;
        DeviceRecord lan = at(QStringLiteral("10.66.0.11"));
        lan.name = QStringLiteral("Hall");
        lan.mac = Mac1;
        list.add(lan);
        DeviceRecord remote = at(QString());
        remote.remote = true;
        remote.name = QStringLiteral("Remote");
        list.add(remote);
        DeviceRecord zero = at(QStringLiteral("10.66.0.13"));
        zero.mac = Bytes6{};
        list.add(zero);

        const QList<DeviceListEntry> entries = list.toEntries();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(0).ip, QStringLiteral("10.66.0.11"));
        QCOMPARE(entries.at(0).mac, Mac1);
        QVERIFY(entries.at(0).macRead);
        QVERIFY(entries.at(1).isRemote);
        QCOMPARE(entries.at(1).ip, QString());
        QVERIFY(!entries.at(2).macRead);

        DeviceList again;
        again.addEntries(entries);
        QCOMPARE(again.count(), 3);
        QCOMPARE(again.at(0).mac, std::optional<Bytes6>(Mac1));
        QCOMPARE(again.at(0).nameText(), QStringLiteral("Hall"));
        QVERIFY(again.at(1).remote);
        QCOMPARE(again.at(1).address, std::optional<QString>(QString()));
        QVERIFY(!again.at(2).mac);
        QCOMPARE(again.toEntries().at(1).name, QStringLiteral("Remote"));
    }
};

QTEST_GUILESS_MAIN(TestDeviceList)
#include "tst_devicelist.moc"
