#include <QtTest>

#include <QScrollBar>

#include "devices/untIOTDevList.h"
#include "session/ProgramTexts.h"

namespace {

TUDP_Dev_Param_Recd record(const QByteArray &name, quint8 id0, quint8 id1)
{
    QByteArray raw(TUDP_Dev_Param_Recd::Size, '\0');
    for (int i = 0; i < name.size() && i < 16; ++i)
        raw[21 + i] = name.at(i);
    raw[50] = char(id0);
    raw[51] = char(id1);
    raw[256] = 4;
    raw[257] = 4;
    raw[258] = 2;
    return *TUDP_Dev_Param_Recd::fromBytes(raw);
}

void clickOn(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2));
}

int dotsOnRow(const QImage &image, int y)
{
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        n += QColor(image.pixel(x, y)) == QColor(0xB9, 0xD7, 0xFB);
    return n;
}

QList<int> tops(const TKivo_IOTScrollBox &box)
{
    QList<int> t;
    for (int i = 0; i < box.Count(); ++i)
        t << box.FGet(i)->y();
    return t;
}

} // namespace

class TestDevList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void newTileState();
    void shortName_data();
    void shortName();
    void setAndDisplayParam();
    void remoteFlagBlanksAndDisablesRestart();
    void stateInfo_data();
    void stateInfo();
    void background();
    void clickTags_data();
    void clickTags();

    void stackOfThree();
    void collapseMiddleMovesThird();
    void clickSelection();
    void deleteRenumbers();
    void clearKeepsOldSelectionIndexHarmless();
    void handlerMayClearTheList();
    void controlsMadeWhenInView();

private:
    QTemporaryDir m_dir;
};

void TestDevList::initTestCase()
{
    QVERIFY(m_dir.isValid());
    CreateLangList(m_dir.path(), QStringLiteral("en_US"));
    QVERIFY(LangList);
    QVERIFY(!LangList->LangBool);
}

void TestDevList::cleanupTestCase()
{
    FreeLangList();
}

void TestDevList::newTileState()
{
    TKivo_IOTDev tile;
    QCOMPARE(tile.size(), QSize(273, 145));
    QCOMPARE(tile.NameLabel()->text(), QStringLiteral("Unknown device"));
    QCOMPARE(tile.IOCountLabel()->text(), QStringLiteral("No info"));
    QCOMPARE(tile.TCPStateLabel()->text(), QStringLiteral("DisConnect"));
    QCOMPARE(tile.DevIP(), QStringLiteral("No info"));
    QVERIFY(!tile.Record().parameters);
    QVERIFY(tile.RestartLink()->LinkEnabled());
    QCOMPARE(tile.NameLabel()->textFormat(), Qt::PlainText);
}

void TestDevList::shortName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("18 whole") << "ABCDEFGHIJKLMNOPQR" << "ABCDEFGHIJKLMNOPQR";
    QTest::newRow("19 shortened") << "ABCDEFGHIJKLMNOPQRS" << "ABCDEFGHIJKLMNOP...";
    QTest::newRow("markup stays text") << "<b>x</b>" << "<b>x</b>";
}

void TestDevList::shortName()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    TKivo_IOTDev tile;
    DeviceRecord r;
    r.name = name;
    tile.ShowRecord(r);
    QCOMPARE(tile.NameLabel()->text(), shown);
    QCOMPARE(tile.DevName(), name);
}

void TestDevList::setAndDisplayParam()
{
    TKivo_IOTDev tile;
    const TBuf6 mac{0xD8, 0xB0, 0x4C, 0, 0, 1};
    DeviceRecord r;
    r.applyParameters(record("Hall", 0x34, 0x12), QStringLiteral("10.66.0.11"), mac);
    tile.ShowRecord(r);
    QCOMPARE(tile.IDLabel()->text(), QStringLiteral("4660"));
    QCOMPARE(tile.IOCountLabel()->text(), QStringLiteral("4 / 4 / 2"));
    QCOMPARE(tile.NameLabel()->text(), QStringLiteral("Hall"));
    QCOMPARE(tile.DevName().size(), 16);   // the zero bytes are kept
    QCOMPARE(tile.DevIP(), QStringLiteral("10.66.0.11"));
    QCOMPARE(tile.MACLabel()->text(), QStringLiteral("D8 B0 4C 00 00 01 "));

    // A second record replaces the first; an all-zero MAC keeps the one shown.
    r.applyParameters(record("Yard", 1, 0), QStringLiteral("10.66.0.12"), TBuf6{});
    tile.ShowRecord(r);
    QCOMPARE(tile.NameLabel()->text(), QStringLiteral("Yard"));
    QCOMPARE(tile.DevMAC(), mac);
    QCOMPARE(tile.MACLabel()->text(), QStringLiteral("D8 B0 4C 00 00 01 "));
    QCOMPARE(tile.IDLabel()->text(), QStringLiteral("1"));
    QCOMPARE(tile.DevIP(), QStringLiteral("10.66.0.12"));
}

void TestDevList::remoteFlagBlanksAndDisablesRestart()
{
    TKivo_IOTDev tile;
    DeviceRecord r;
    r.remote = true;
    tile.ShowRecord(r);
    QCOMPARE(tile.DevIP(), QStringLiteral("No info"));
    QCOMPARE(tile.NameLabel()->text(), QStringLiteral("No info"));
    QVERIFY(!tile.RestartLink()->LinkEnabled());
    // An empty address typed for a remote device shows as empty.
    r.address = QString();
    tile.ShowRecord(r);
    QCOMPARE(tile.DevIP(), QString());
    r.remote = false;
    tile.ShowRecord(r);
    QVERIFY(tile.RestartLink()->LinkEnabled());
    QCOMPARE(tile.NameLabel()->text(), QStringLiteral("Unknown device"));
}

void TestDevList::stateInfo_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "DisConnect";
    QTest::newRow("1") << 1 << "Connecting...";
    QTest::newRow("2") << 2 << "Connect";
    QTest::newRow("3") << 3 << "Password!";
}

void TestDevList::stateInfo()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    TKivo_IOTDev tile;
    DeviceRecord r;
    r.link = DeviceRecord::Link::Connecting;
    tile.ShowRecord(r);
    r.link = DeviceRecord::Link(code);
    tile.ShowRecord(r);
    QCOMPARE(tile.StateInfo(), code);
    QCOMPARE(tile.TCPStateLabel()->text(), text);
}

void TestDevList::background()
{
    TKivo_IOTDev tile;
    const QImage &c = tile.Background()->canvas();
    QCOMPARE(c.size(), QSize(273, 145));
    QCOMPARE(QColor(c.pixel(0, 0)), QColor(0xB9, 0xD7, 0xFB));
    QCOMPARE(QColor(c.pixel(272, 144)), QColor(0xB9, 0xD7, 0xFB));
    QCOMPARE(QColor(c.pixel(5, 5)), QColor(Qt::white));
    QCOMPARE(QColor(c.pixel(0, 118)), QColor(0xB9, 0xD7, 0xFB));   // dotted separator starts here
    QCOMPARE(QColor(c.pixel(1, 118)), QColor(Qt::white));          // ... and is dotted
    QVERIFY(dotsOnRow(c, 118) > 50);
    QCOMPARE(dotsOnRow(c, 117), 2);                                // only the frame's sides

    tile.SetClickState(true);
    QCOMPARE(QColor(tile.Background()->canvas().pixel(5, 5)), QColor(0xE9, 0xF4, 0xFE));
    tile.SetSmallState(true);
    const QImage &small = tile.Background()->canvas();
    QCOMPARE(tile.height(), 45);
    QCOMPARE(small.size(), QSize(273, 45));
    QCOMPARE(QColor(small.pixel(0, 44)), QColor(0xB9, 0xD7, 0xFB));
    QCOMPARE(QColor(small.pixel(5, 18)), QColor(0xE9, 0xF4, 0xFE));  // no separator at 45 - 27
    tile.SetSmallState(false);
    QCOMPARE(tile.height(), 145);
    QVERIFY(dotsOnRow(tile.Background()->canvas(), 118) > 50);
}

void TestDevList::clickTags_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<int>("reported");
    for (int tag = 0; tag <= 5; ++tag)
        QTest::addRow("tag %d", tag) << tag << false << tag;
    QTest::newRow("disabled restart is background") << 4 << true << 0;
}

void TestDevList::clickTags()
{
    QFETCH(int, tag);
    QFETCH(bool, remote);
    QFETCH(int, reported);
    TKivo_IOTDev tile;
    tile.Index = 7;
    DeviceRecord r;
    r.remote = remote;
    tile.ShowRecord(r);
    tile.show();
    QSignalSpy spy(&tile, &TKivo_IOTDev::OnIOTDevClick);
    clickOn(tile.TagWidget(tag));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 7);
    QCOMPARE(spy.at(0).at(1).toInt(), reported);
}

void TestDevList::stackOfThree()
{
    DeviceList devices;
    TKivo_IOTScrollBox box(devices);
    for (int i = 0; i < 3; ++i)
        devices.add({});
    QCOMPARE(box.Count(), 3);
    QCOMPARE(tops(box), (QList<int>{2, 149, 296}));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(box.FGet(i)->Index, i);
    QCOMPARE(box.FGet(3), nullptr);
    QCOMPARE(box.FGet(2), box.FGet(box.Count() - 1));
    QCOMPARE(box.geometry(), QRect(12, 12, 295, 530));
}

void TestDevList::collapseMiddleMovesThird()
{
    DeviceList devices;
    TKivo_IOTScrollBox box(devices);
    box.show();
    for (int i = 0; i < 3; ++i)
        devices.add({});
    QSignalSpy spy(&box, &TKivo_IOTScrollBox::OnIOTDevClick);
    clickOn(box.FGet(1)->TagWidget(TKivo_IOTDev::TagName));
    QCOMPARE(spy.count(), 1);
    QVERIFY(box.FGet(1)->SmallState());
    QCOMPARE(tops(box), (QList<int>{2, 149, 196}));
    QVERIFY(!box.FGet(1)->ClickState());   // the arrow does not select
}

void TestDevList::clickSelection()
{
    DeviceList devices;
    TKivo_IOTScrollBox box(devices);
    box.show();
    for (int i = 0; i < 3; ++i)
        devices.add({});
    clickOn(box.FGet(0)->TagWidget(TKivo_IOTDev::TagBack));
    QVERIFY(box.FGet(0)->ClickState());
    clickOn(box.FGet(0)->TagWidget(TKivo_IOTDev::TagBack));
    QVERIFY(box.FGet(0)->ClickState());

    box.FGet(2)->SetSmallState(true);
    clickOn(box.FGet(2)->TagWidget(TKivo_IOTDev::TagBack));
    QVERIFY(!box.FGet(0)->ClickState());
    QVERIFY(box.FGet(2)->ClickState());
    QVERIFY(!box.FGet(2)->SmallState());
    QCOMPARE(box.NowIOTDevIndex(), 2);

    // Links other than refresh leave the selection alone.
    clickOn(box.FGet(1)->TagWidget(TKivo_IOTDev::TagOpenURL));
    QCOMPARE(box.NowIOTDevIndex(), 2);
    clickOn(box.FGet(1)->TagWidget(TKivo_IOTDev::TagRefresh));
    QCOMPARE(box.NowIOTDevIndex(), 1);
    QVERIFY(box.FGet(1)->ClickState());
    QVERIFY(!box.FGet(2)->ClickState());
}

void TestDevList::deleteRenumbers()
{
    DeviceList devices;
    TKivo_IOTScrollBox box(devices);
    for (int i = 0; i < 3; ++i) {
        devices.add({});
        devices.update(i, [i](DeviceRecord &r) { r.name = QString::number(i); });
    }
    devices.remove(0);
    QCOMPARE(box.Count(), 2);
    QCOMPARE(box.FGet(0)->DevName(), QStringLiteral("1"));
    QCOMPARE(box.FGet(0)->Index, 0);
    QCOMPARE(box.FGet(1)->Index, 1);
    QCOMPARE(tops(box), (QList<int>{2, 149}));
    devices.remove(5);   // past the end: nothing
    QCOMPARE(box.Count(), 2);
}

void TestDevList::clearKeepsOldSelectionIndexHarmless()
{
    DeviceList devices;
    TKivo_IOTScrollBox box(devices);
    box.show();
    for (int i = 0; i < 3; ++i)
        devices.add({});
    clickOn(box.FGet(2)->TagWidget(TKivo_IOTDev::TagBack));
    devices.clear();
    QCOMPARE(box.Count(), 0);
    QCOMPARE(box.NowIOTDevIndex(), 2);
    devices.add({});
    clickOn(box.FGet(0)->TagWidget(TKivo_IOTDev::TagBack));
    QVERIFY(box.FGet(0)->ClickState());
    QCOMPARE(box.NowIOTDevIndex(), 0);
}

void TestDevList::handlerMayClearTheList()
{
    DeviceList devices;
    TKivo_IOTScrollBox box(devices);
    box.show();
    devices.add({});
    devices.add({});
    connect(&box, &TKivo_IOTScrollBox::OnIOTDevClick, &box, [&devices](int item, int) { devices.remove(item); });
    clickOn(box.FGet(1)->TagWidget(TKivo_IOTDev::TagDelete));
    QCOMPARE(box.Count(), 1);
    clickOn(box.FGet(0)->TagWidget(TKivo_IOTDev::TagBack));
    QCOMPARE(box.Count(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestDevList::controlsMadeWhenInView()
{
    DeviceList devices;
    TKivo_IOTScrollBox box(devices);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    for (int i = 0; i < 20; ++i)
        devices.add({});
    // 530 px of view and one tile more: tiles 0 to 4 (tops 2 .. 590).
    for (int i = 0; i < 20; ++i)
        QCOMPARE(box.FGet(i)->ControlsMade(), i <= 4);

    // A tile out of view keeps what it is given and shows it once made.
    TKivo_IOTDev *far = box.FGet(15);
    devices.update(15, [](DeviceRecord &r) {
        r.remote = true;
        r.address = QStringLiteral("10.66.0.15");
        r.name = QStringLiteral("Far");
        r.link = DeviceRecord::Link::Connected;
    });
    QCOMPARE(far->DevIP(), QStringLiteral("10.66.0.15"));
    QVERIFY(!far->ControlsMade());

    box.verticalScrollBar()->setValue(far->y());
    QVERIFY(far->ControlsMade());
    QVERIFY(!box.FGet(10)->ControlsMade());
    QCOMPARE(far->NameLabel()->text(), QStringLiteral("Far"));
    QCOMPARE(far->TCPStateLabel()->text(), QStringLiteral("Connect"));
    QCOMPARE(far->IOCountLabel()->text(), QStringLiteral("No info"));
    QVERIFY(!far->RestartLink()->LinkEnabled());
    QVERIFY(far->NameLabel()->isVisible());
    QVERIFY(far->TCPStateLabel()->width() > 0);

    // Asking for a control makes them too.
    QVERIFY(!box.FGet(10)->ControlsMade());
    QVERIFY(box.FGet(10)->TagWidget(TKivo_IOTDev::TagDelete));
    QVERIFY(box.FGet(10)->ControlsMade());
}

QTEST_MAIN(TestDevList)
#include "tst_devlist.moc"
