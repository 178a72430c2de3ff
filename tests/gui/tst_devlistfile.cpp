// The device menu's list file entries through the fake file dialogs: the
// export writes the list, the import merges a file into the engine's list
// so the tiles follow, and a malformed file leaves the list as it was.

#include "DeviceSideControls.h"
#include "FakeServices.h"
#include "TestFiles.h"

#include "mainwindow/MainWindow.h"
#include "TestSettings.h"
#include "session/ProgramTexts.h"
#include "settings/DeviceListFile.h"

#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The import files below spell this address as D8:B0:4C:00:00:01, so a row or entry with that text
// refers to the hall device.
const Bytes6 HallMac{0xD8, 0xB0, 0x4C, 0x00, 0x00, 0x01};

// Flattens each record to "name|mac|address|remote" so that whole lists compare as strings, order
// included. A record without a MAC keeps an empty second field, as in "泵房 Süd||pump.example|1";
// the optional is read only when it is set.
QStringList describe(const DeviceList &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i) {
        const DeviceRecord &r = list.at(i);
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(r.nameText(), r.mac ? DeviceListFile::macText(*r.mac) : QString(), r.addressText(),
                        r.remote ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return out;
}

// Reads the names from the tiles themselves, not from the engine's list, so a comparison fails if
// the tiles did not follow a change.
QStringList tileNames(DeviceListView &box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.tileAt(i)->deviceName();
    return out;
}

} // namespace

// Drives the export and import entries of a real main window. Each test puts a path into the fake
// dialogs as the user's answer, triggers the menu action, then compares the engine's list, the
// tiles, the files or the recorded messages. init() and cleanup() run around every test and every
// data row, so each starts with a new window, new dialogs and the same two devices.
class TestDevListFile : public QObject
{
    Q_OBJECT

private:
    // One directory serves the whole run, so files written by one test are still there for the
    // next.
    QTemporaryDir FDir;
    // Declared before the window, which is built with a reference to it, so that member
    // destruction also takes the window first.
    std::unique_ptr<FakeServices> FServices;
    std::unique_ptr<MainWindow> FMain;

    FakeDialogs &dialogs() { return FServices->DialogsFake; }
    QString path(const char *name) const { return FDir.filePath(QString::fromLatin1(name)); }

    // Adds the hall at index 0, local and with a MAC, and the pump at index 1, remote and without
    // one. Tests rely on this order. The comma and quotes in the first name and the non-ASCII
    // letters in the second must survive both file formats.
    void addStartingDevices()
    {
        DeviceRecord hall = FMain->engine().devices().newRecord();
        hall.name = QStringLiteral("Hall, \"east\"");
        hall.mac = HallMac;
        hall.address = QStringLiteral("10.66.0.11");
        FMain->engine().devices().add(hall);
        DeviceRecord far = FMain->engine().devices().newRecord();
        far.remote = true;
        far.name = QStringLiteral("泵房 Süd");
        far.address = QStringLiteral("pump.example");
        FMain->engine().devices().add(far);
    }

private slots:
    void initTestCase()
    {
        installFontSubstitutes();
        QVERIFY(FDir.isValid());
    }

    void init()
    {
        // Each test starts from no saved list.
        QFile::remove(path("program.ini"));
        // The settings must be open before the window is built, because the window is given
        // testSession().
        OpenTestSettings(FDir.path());
        FServices = std::make_unique<FakeServices>();
        FMain = std::make_unique<MainWindow>(testSession(), *FServices);
        addStartingDevices();
    }

    void cleanup()
    {
        // Reverse order of init(): the window refers to the services and the session, so it goes
        // before either.
        FMain.reset();
        FServices.reset();
        CloseTestSettings();
    }

    void menuHoldsBothEntriesBeforeExit()
    {
        const QList<QAction *> actions = FMain->findChild<QMenu *>(QStringLiteral("N3"))->actions();
        // indexOf() gives -1 for an action that is not in the menu, and -1 is greater than no
        // index, so a missing export entry fails the next check.
        const qsizetype exportAt = actions.indexOf(exportListAction(FMain.get()));
        QVERIFY(exportAt > actions.indexOf(FMain->findChild<QAction *>(QStringLiteral("N4"))));
        QCOMPARE(actions.indexOf(importListAction(FMain.get())), exportAt + 1);
        QCOMPARE(actions.indexOf(FMain->findChild<QAction *>(QStringLiteral("N5"))), exportAt + 2);
        QCOMPARE(exportListAction(FMain.get())->text(), QStringLiteral("&Export device list..."));
        QCOMPARE(importListAction(FMain.get())->text(), QStringLiteral("&Import device list..."));
        QCOMPARE(exportListAction(FMain.get())->objectName(), QStringLiteral("mi_ExportDevList"));
    }

    void exportWritesTheListAndSays_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("format");
        QTest::newRow("json") << "devices.json" << int(DeviceListFormat::Json);
        // The upper-case suffix must select CSV just as a lower-case one would.
        QTest::newRow("csv") << "devices.CSV" << int(DeviceListFormat::Csv);
    }
    void exportWritesTheListAndSays()
    {
        QFETCH(QString, file);
        QFETCH(int, format);
        dialogs().SaveFileAnswer = FDir.filePath(file);
        exportListAction(FMain.get())->trigger();
        QCOMPARE(dialogs().FileFilters.size(), 1);
        QVERIFY(dialogs().FileFilters.first().contains(QLatin1String("*.csv")));
        const QByteArray bytes = ReadTestFile(dialogs().SaveFileAnswer);
        // The name is passed empty so that the format is judged from the written bytes, not from
        // the suffix.
        QCOMPARE(int(DeviceListFile::formatOf(QString(), bytes)), format);
        const DeviceListReadResult back = DeviceListFile::readFile(dialogs().SaveFileAnswer);
        QVERIFY2(back.ok(), qPrintable(back.error));
        QCOMPARE(back.entries.size(), 2);
        QCOMPARE(back.entries.at(0).name, QStringLiteral("Hall, \"east\""));
        // The entry's ip field carries a host name here, not only numeric addresses.
        QCOMPARE(back.entries.at(1).ip, QStringLiteral("pump.example"));
        QCOMPARE(dialogs().Messages,
                 QStringList{QStringLiteral("2 device(s) exported to %1.")
                                 .arg(QDir::toNativeSeparators(dialogs().SaveFileAnswer))});
    }

    void cancelledDialogsDoNothing()
    {
        const QStringList files = QDir(FDir.path()).entryList(QDir::Files);
        QSignalSpy added(&FMain->engine().devices(), &DeviceList::added);
        // No answer was set for either dialog, which stands for the user cancelling. The two
        // recorded starts below show that both dialogs did open.
        exportListAction(FMain.get())->trigger();
        importListAction(FMain.get())->trigger();
        QCOMPARE(dialogs().FileStarts.size(), 2);
        QVERIFY(dialogs().Messages.isEmpty());
        QCOMPARE(added.count(), 0);
        QCOMPARE(QDir(FDir.path()).entryList(QDir::Files), files);
    }

    void importMergesIntoTheTiles()
    {
        // One row for each outcome. The first has the hall's MAC, so it updates that device
        // although name and address differ. The second has no MAC and equals the pump already
        // listed, so it is skipped. The third has a new MAC and is added, its name losing the
        // apostrophe in front of "=".
        WriteTestFile(path("in.csv"), "name,mac,address,remote\r\n"
                                      "Hall renamed,D8:B0:4C:00:00:01,10.66.0.21,false\r\n"
                                      "泵房 Süd,,pump.example,true\r\n"
                                      "'=Yard,D8:B0:4C:00:00:02,10.66.0.12,false\r\n");
        // The spies are created after init() has added its devices, so they count only what the
        // import does.
        QSignalSpy changed(&FMain->engine().devices(), &DeviceList::changed);
        QSignalSpy added(&FMain->engine().devices(), &DeviceList::added);
        dialogs().OpenFileAnswer = path("in.csv");
        importListAction(FMain.get())->trigger();
        QCOMPARE(describe(FMain->engine().devices()),
                 (QStringList{"Hall renamed|D8:B0:4C:00:00:01|10.66.0.21|0", "泵房 Süd||pump.example|1",
                              "=Yard|D8:B0:4C:00:00:02|10.66.0.12|0"}));
        QCOMPARE(changed.count(), 1);
        // The signal's first argument is the index of the changed device, here the hall at 0; the
        // skipped pump raises no signal.
        QCOMPARE(changed.first().first().toInt(), 0);
        QCOMPARE(added.count(), 1);
        QCOMPARE(tileNames(*FMain->deviceSide()->list()), (QStringList{"Hall renamed", "泵房 Süd", "=Yard"}));
        QCOMPARE(dialogs().Messages,
                 QStringList{QStringLiteral("Imported %1: 1 added, 1 updated, 1 skipped.")
                                 .arg(QDir::toNativeSeparators(path("in.csv")))});
        // Kept in program.ini at once.
        QCOMPARE(readDevList(*testSession().settingsFile()).entries.size(), 3);
    }

    void malformedFileLeavesTheList()
    {
        const QStringList before = describe(FMain->engine().devices());
        // The first entry alone would add a device and the second would update the hall. Only the
        // third is bad, with a MAC of three bytes, so an import that applied entries while reading
        // would already have altered the list. The message counts from zero, hence devices[2].
        WriteTestFile(path("bad.json"), R"({"format":"tarvex-device-list","version":1,"devices":[)"
                                        R"({"name":"New","mac":null,"address":"10.66.0.30"},)"
                                        R"({"name":"Hall","mac":"D8:B0:4C:00:00:01","address":"10.66.0.99"},)"
                                        R"({"name":"Bad","mac":"D8:B0:4C","address":"10.66.0.31"}]})");
        QSignalSpy changed(&FMain->engine().devices(), &DeviceList::changed);
        QSignalSpy added(&FMain->engine().devices(), &DeviceList::added);
        dialogs().OpenFileAnswer = path("bad.json");
        importListAction(FMain.get())->trigger();
        QCOMPARE(describe(FMain->engine().devices()), before);
        // Counts cannot be negative, so a sum of 0 means neither signal was raised.
        QCOMPARE(changed.count() + added.count(), 0);
        QCOMPARE(dialogs().Messages,
                 QStringList{QStringLiteral("%1 was not imported; the device list is unchanged: "
                                            "devices[2].mac: not a MAC address")
                                 .arg(QDir::toNativeSeparators(path("bad.json")))});
    }

    void exportThenImportIntoAnEmptyListGivesTheSameList_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("json") << "round.json";
        QTest::newRow("csv") << "round.csv";
    }
    void exportThenImportIntoAnEmptyListGivesTheSameList()
    {
        QFETCH(QString, file);
        const QStringList before = describe(FMain->engine().devices());
        dialogs().SaveFileAnswer = FDir.filePath(file);
        exportListAction(FMain.get())->trigger();
        // Emptied after the export, so nothing can match and both entries must count as added.
        FMain->engine().devices().clear();
        dialogs().OpenFileAnswer = dialogs().SaveFileAnswer;
        importListAction(FMain.get())->trigger();
        QCOMPARE(describe(FMain->engine().devices()), before);
        QCOMPARE(FMain->deviceSide()->list()->count(), before.size());
        // The export's message comes first in the list, so the import's is the last.
        QCOMPARE(dialogs().Messages.last(), QStringLiteral("Imported %1: 2 added, 0 updated, 0 skipped.")
                                                .arg(QDir::toNativeSeparators(dialogs().OpenFileAnswer)));
    }
};

// Supplies main() with a QApplication. The moc file is included after it because the Q_OBJECT
// class is defined in this source file, not in a header.
QTEST_MAIN(TestDevListFile)
#include "tst_devlistfile.moc"
