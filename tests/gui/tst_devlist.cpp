/*
 * Checks the device list from its records up to the widgets: a tile alone, the view that stacks
 * tiles, the model and filter between them, and the use by mouse, keyboard, menu and
 * accessibility. Most tests change a DeviceList and then read what a DeviceListView built on it
 * shows, so the view has to exist before the rows whose arrival is tested. Places are worked out
 * from an open tile of 145 px, a folded one of 45 and gaps of 2. The tests share one English
 * session, made before the first and dropped after the last.
 */
#include <QtTest>

#include <QAccessible>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>

#include "devices/DeviceListView.h"
#include "devices/LabelSizeCache.h"
#include "widgets/Controls.h"
#include "TestSettings.h"

namespace {

// Builds a device's raw parameter record, zero except for the fields the tests read back: the name
// from byte 21 and at most 16 long, the id at 50 and 51, and the three counts from 256.
DeviceParamRecord record(const QByteArray &name, quint8 id0, quint8 id1)
{
    QByteArray raw(DeviceParamRecord::Size, '\0');
    for (int i = 0; i < name.size() && i < 16; ++i)
        raw[21 + i] = name.at(i);
    // The low byte of the id comes first: 0x34 and 0x12 give 0x1234, shown as 4660.
    raw[50] = char(id0);
    raw[51] = char(id1);
    raw[256] = 4;
    raw[257] = 4;
    raw[258] = 2;
    return *DeviceParamRecord::fromBytes(raw);
}

// An action as a signal spy or a menu entry holds it.
QVariant asked(DeviceTile::Action action)
{
    return QVariant::fromValue(action);
}

void clickOn(QWidget *w)
{
    // Without a point mouseClick would hit the middle of the widget; this one hits near its top
    // left corner.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2));
}

// Counts the pixels of one row that have exactly the colour of the tile's frame, which the dotted
// separator shares. A plain row gives 2, its two sides.
int dotsOnRow(const QImage &image, int y)
{
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        n += QColor(image.pixel(x, y)) == QColor(0xB9, 0xD7, 0xFB);
    return n;
}

// Three LAN devices and a remote one, named and addressed.
void fillFour(DeviceList &devices)
{
    // The last column is the final byte of the MAC. Zero marks the remote device, which gets no
    // MAC. Tests refer to these rows by number, 0 to 3, so their order and texts matter to the
    // filter and selection tables.
    const struct { const char *name; const char *address; quint8 last; } rows[] = {
        {"Hall", "10.66.0.11", 0x1A}, {"Barn", "10.66.0.12", 0x2B}, {"Cellar pump", "10.66.1.7", 0x3C},
        {"Far away", "192.0.2.44", 0}};
    for (const auto &row : rows) {
        DeviceRecord r;
        r.name = QString::fromLatin1(row.name);
        r.address = QString::fromLatin1(row.address);
        if (row.last)
            r.mac = Bytes6{0xD8, 0xB0, 0x4C, 0x00, 0x01, row.last};
        else
            r.remote = true;
        devices.add(r);
    }
}

// Gives the rows the filter lets through, in or out of view. That is not the same as having a
// visible tile.
QList<int> shownRows(const DeviceListView &box)
{
    QList<int> rows;
    for (int i = 0; i < box.count(); ++i)
        if (box.isListed(i))
            rows << i;
    return rows;
}

// Tile places are relative to the scrolled content, so scrolling does not change them. Rows that
// are filtered out or out of view have an entry too.
QList<int> tops(DeviceListView &box)
{
    QList<int> t;
    for (int i = 0; i < box.count(); ++i)
        t << box.tileAt(i)->y();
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
    void linkState_data();
    void linkState();
    void background();
    void clickActions_data();
    void clickActions();

    void stackOfThree();
    void collapseMiddleMovesThird();
    void clickSelection();
    void deleteRenumbers();
    void clearKeepsOldSelectionIndexHarmless();
    void handlerMayClearTheList();
    void controlsMadeWhenInView();
    void onlyTilesNearTheViewAreShown();
    void savedListIsOneInsert();
    void tilesMadeAsTheyComeIntoView();
    void labelSizesAreAdjustSizes_data();
    void labelSizesAreAdjustSizes();

    void modelFollowsList();
    void filter_data();
    void filter();
    void filterFollowsChanges();
    void arrowsMoveSelection();
    void keysOnTile();
    void menuActsOnItsDevice();
    void multiSelection_data();
    void multiSelection();
    void batchEntryActsOnSelection();
    void tileIsAListItem();

private:
    // Holds the session's settings. It is a member so that it outlasts the session, which
    // cleanupTestCase() drops first.
    QTemporaryDir m_dir;
};

void TestDevList::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The tests compare English texts, so the language is fixed here and not taken from the
    // machine.
    testSessionSlot() = std::make_unique<ProgramSession>(m_dir.path(), QStringLiteral("en_US"));
    QVERIFY(testSessionSlot());
    QVERIFY(!testSession().chinese());
}

void TestDevList::cleanupTestCase()
{
    // The session ends while its directory and the application still exist; both go only after
    // this function has run.
    testSessionSlot().reset();
}

void TestDevList::newTileState()
{
    DeviceTile tile;
    QCOMPARE(tile.size(), QSize(273, 145));
    // A tile that has been given no record shows placeholders, and its restart link is enabled,
    // because only a remote device disables it.
    QCOMPARE(tile.nameLabel()->text(), QStringLiteral("Unknown device"));
    QCOMPARE(tile.ioCountLabel()->text(), QStringLiteral("No info"));
    QCOMPARE(tile.tcpStateLabel()->text(), QStringLiteral("DisConnect"));
    QCOMPARE(tile.shownAddress(), QStringLiteral("No info"));
    QVERIFY(!tile.record().parameters);
    QVERIFY(tile.restartLink()->linkEnabled());
    // Names come from devices and users. As plain text, a name with tags is shown as typed, which
    // the markup row of shortName() relies on.
    QCOMPARE(tile.nameLabel()->textFormat(), Qt::PlainText);
}

void TestDevList::shortName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    // The limit is 18 characters. A name of 19 keeps its first 16 and gets three dots.
    QTest::newRow("18 whole") << "ABCDEFGHIJKLMNOPQR" << "ABCDEFGHIJKLMNOPQR";
    QTest::newRow("19 shortened") << "ABCDEFGHIJKLMNOPQRS" << "ABCDEFGHIJKLMNOP...";
    QTest::newRow("markup stays text") << "<b>x</b>" << "<b>x</b>";
}

void TestDevList::shortName()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    DeviceTile tile;
    DeviceRecord r;
    r.name = name;
    tile.showRecord(r);
    QCOMPARE(tile.nameLabel()->text(), shown);
    // Only the label is shortened; the tile still knows the whole name.
    QCOMPARE(tile.deviceName(), name);
}

void TestDevList::setAndDisplayParam()
{
    DeviceTile tile;
    const Bytes6 mac{0xD8, 0xB0, 0x4C, 0, 0, 1};
    DeviceRecord r;
    r.applyParameters(record("Hall", 0x34, 0x12), QStringLiteral("10.66.0.11"), mac);
    tile.showRecord(r);
    QCOMPARE(tile.idLabel()->text(), QStringLiteral("4660"));
    QCOMPARE(tile.ioCountLabel()->text(), QStringLiteral("4 / 4 / 2"));
    QCOMPARE(tile.nameLabel()->text(), QStringLiteral("Hall"));
    // The name field is always taken at its 16 bytes, so "Hall" is followed by twelve zero
    // characters, while the label ends at the first of them.
    QCOMPARE(tile.deviceName().size(), 16);   // the zero bytes are kept
    QCOMPARE(tile.shownAddress(), QStringLiteral("10.66.0.11"));
    // The tile's label has a blank after the last byte; the model's MAC text in modelFollowsList()
    // has none.
    QCOMPARE(tile.macLabel()->text(), QStringLiteral("D8 B0 4C 00 00 01 "));

    // A second record replaces the first; an all-zero MAC keeps the one shown.
    r.applyParameters(record("Yard", 1, 0), QStringLiteral("10.66.0.12"), Bytes6{});
    tile.showRecord(r);
    QCOMPARE(tile.nameLabel()->text(), QStringLiteral("Yard"));
    // The second record brought no MAC, so the first one must still be there, while name, id and
    // address have changed.
    QCOMPARE(tile.deviceMac(), mac);
    QCOMPARE(tile.macLabel()->text(), QStringLiteral("D8 B0 4C 00 00 01 "));
    QCOMPARE(tile.idLabel()->text(), QStringLiteral("1"));
    QCOMPARE(tile.shownAddress(), QStringLiteral("10.66.0.12"));
}

void TestDevList::remoteFlagBlanksAndDisablesRestart()
{
    DeviceTile tile;
    DeviceRecord r;
    r.remote = true;
    tile.showRecord(r);
    // An address that was never set shows as "No info". Assigning one, even an empty one, ends
    // that state, as the next step shows.
    QCOMPARE(tile.shownAddress(), QStringLiteral("No info"));
    QCOMPARE(tile.nameLabel()->text(), QStringLiteral("No info"));
    QVERIFY(!tile.restartLink()->linkEnabled());
    // An empty address typed for a remote device shows as empty.
    r.address = QString();
    tile.showRecord(r);
    QCOMPARE(tile.shownAddress(), QString());
    // Taking the flag away undoes its effects: restart is enabled again and the placeholder for a
    // missing name changes back.
    r.remote = false;
    tile.showRecord(r);
    QVERIFY(tile.restartLink()->linkEnabled());
    QCOMPARE(tile.nameLabel()->text(), QStringLiteral("Unknown device"));
}

void TestDevList::linkState_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "DisConnect";
    QTest::newRow("1") << 1 << "Connecting...";
    QTest::newRow("2") << 2 << "Connect";
    QTest::newRow("3") << 3 << "Password!";
}

void TestDevList::linkState()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    DeviceTile tile;
    DeviceRecord r;
    // The tile starts in another state than new, so that row 0 tests going back to disconnected
    // and not just the initial text.
    r.link = DeviceRecord::Link::Connecting;
    tile.showRecord(r);
    r.link = DeviceRecord::Link(code);
    tile.showRecord(r);
    QCOMPARE(int(tile.linkState()), code);
    QCOMPARE(tile.tcpStateLabel()->text(), text);
}

void TestDevList::background()
{
    DeviceTile tile;
    // The drawing is compared pixel by pixel in the tile's own canvas, so the tile need not be
    // shown.
    const QImage &c = tile.background()->canvas();
    QCOMPARE(c.size(), QSize(273, 145));
    QCOMPARE(QColor(c.pixel(0, 0)), QColor(0xB9, 0xD7, 0xFB));
    QCOMPARE(QColor(c.pixel(272, 144)), QColor(0xB9, 0xD7, 0xFB));
    QCOMPARE(QColor(c.pixel(5, 5)), QColor(Qt::white));
    // The separator lies 27 px above the bottom: 145 - 27 = 118.
    QCOMPARE(QColor(c.pixel(0, 118)), QColor(0xB9, 0xD7, 0xFB));   // dotted separator starts here
    QCOMPARE(QColor(c.pixel(1, 118)), QColor(Qt::white));          // ... and is dotted
    QVERIFY(dotsOnRow(c, 118) > 50);
    // The row above has frame colour at its two ends only, which shows that the dots counted
    // before are the separator's.
    QCOMPARE(dotsOnRow(c, 117), 2);                                // only the frame's sides

    tile.setSelected(true);
    QCOMPARE(QColor(tile.background()->canvas().pixel(5, 5)), QColor(0xE9, 0xF4, 0xFE));
    tile.setFolded(true);
    // The canvas is asked for again after the fold, as the tile now has another height and a new
    // drawing.
    const QImage &small = tile.background()->canvas();
    QCOMPARE(tile.height(), 45);
    QCOMPARE(small.size(), QSize(273, 45));
    QCOMPARE(QColor(small.pixel(0, 44)), QColor(0xB9, 0xD7, 0xFB));
    QCOMPARE(QColor(small.pixel(5, 18)), QColor(0xE9, 0xF4, 0xFE));  // no separator at 45 - 27
    tile.setFolded(false);
    QCOMPARE(tile.height(), 145);
    // Unfolding brings the separator back; it is not lost with the smaller drawing.
    QVERIFY(dotsOnRow(tile.background()->canvas(), 118) > 50);
}

void TestDevList::clickActions_data()
{
    using A = DeviceTile::Action;
    QTest::addColumn<DeviceTile::Action>("action");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<DeviceTile::Action>("reported");
    // Each action's own widget must report that action. The row's name is the enumerator's, read
    // from the meta object.
    for (A action : {A::Connect, A::Fold, A::OpenWebsite, A::Refresh, A::Restart, A::Delete})
        QTest::addRow("%s", QMetaEnum::fromType<A>().valueToKey(int(action))) << action << false << action;
    // A disabled link does not swallow the click: it counts as one on the tile's background, which
    // asks to connect.
    QTest::newRow("disabled restart is background") << A::Restart << true << A::Connect;
}

void TestDevList::clickActions()
{
    QFETCH(DeviceTile::Action, action);
    QFETCH(bool, remote);
    QFETCH(DeviceTile::Action, reported);
    DeviceTile tile;
    // A row number unlike the default proves that the signal carries the tile's own row.
    tile.setRow(7);
    DeviceRecord r;
    r.remote = remote;
    tile.showRecord(r);
    tile.show();
    QSignalSpy spy(&tile, &DeviceTile::actionRequested);
    clickOn(tile.actionWidget(action));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 7);
    QCOMPARE(spy.at(0).at(1).value<DeviceTile::Action>(), reported);
}

void TestDevList::stackOfThree()
{
    DeviceList devices;
    DeviceListView box(devices);
    for (int i = 0; i < 3; ++i)
        devices.add({});
    QCOMPARE(box.count(), 3);
    // The first tile starts after a gap of 2; the next ones follow at 145 + 2 each, so 149 and
    // 296.
    QCOMPARE(tops(box), (QList<int>{2, 149, 296}));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(box.tileAt(i)->row(), i);
    // A row past the end gives a null pointer, so callers can test for it.
    QCOMPARE(box.tileAt(3), nullptr);
    QCOMPARE(box.tileAt(2), box.tileAt(box.count() - 1));
    QCOMPARE(box.geometry(), QRect(12, 12, 295, 530));
}

void TestDevList::collapseMiddleMovesThird()
{
    DeviceList devices;
    DeviceListView box(devices);
    box.show();
    for (int i = 0; i < 3; ++i)
        devices.add({});
    QSignalSpy spy(&box, &DeviceListView::actionRequested);
    // The view folds the tile itself and still reports the action once.
    clickOn(box.tileAt(1)->actionWidget(DeviceTile::Action::Fold));
    QCOMPARE(spy.count(), 1);
    QVERIFY(box.tileAt(1)->isFolded());
    // The folded tile is 45 high, so the third moves up from 296 to 149 + 45 + 2 = 196.
    QCOMPARE(tops(box), (QList<int>{2, 149, 196}));
    QVERIFY(!box.tileAt(1)->isSelected());   // the arrow does not select
}

void TestDevList::clickSelection()
{
    DeviceList devices;
    DeviceListView box(devices);
    box.show();
    for (int i = 0; i < 3; ++i)
        devices.add({});
    clickOn(box.tileAt(0)->actionWidget(DeviceTile::Action::Connect));
    QVERIFY(box.tileAt(0)->isSelected());
    // A second click on the selected tile keeps it selected; it does not toggle.
    clickOn(box.tileAt(0)->actionWidget(DeviceTile::Action::Connect));
    QVERIFY(box.tileAt(0)->isSelected());

    // A click on a folded tile selects it and opens it as well.
    box.tileAt(2)->setFolded(true);
    clickOn(box.tileAt(2)->actionWidget(DeviceTile::Action::Connect));
    QVERIFY(!box.tileAt(0)->isSelected());
    QVERIFY(box.tileAt(2)->isSelected());
    QVERIFY(!box.tileAt(2)->isFolded());
    QCOMPARE(box.currentIndex(), 2);

    // Links other than refresh leave the selection alone.
    clickOn(box.tileAt(1)->actionWidget(DeviceTile::Action::OpenWebsite));
    QCOMPARE(box.currentIndex(), 2);
    // Refresh is the link that does move the selection, from tile 2 to tile 1.
    clickOn(box.tileAt(1)->actionWidget(DeviceTile::Action::Refresh));
    QCOMPARE(box.currentIndex(), 1);
    QVERIFY(box.tileAt(1)->isSelected());
    QVERIFY(!box.tileAt(2)->isSelected());
}

void TestDevList::deleteRenumbers()
{
    DeviceList devices;
    DeviceListView box(devices);
    for (int i = 0; i < 3; ++i) {
        devices.add({});
        // Each device is named after its first position, so that after a removal the names tell
        // who moved where.
        devices.update(i, [i](DeviceRecord &r) { r.name = QString::number(i); });
    }
    devices.remove(0);
    QCOMPARE(box.count(), 2);
    QCOMPARE(box.tileAt(0)->deviceName(), QStringLiteral("1"));
    // The tiles left take new row numbers. Their signals carry that number, so an old one would
    // act on the wrong device.
    QCOMPARE(box.tileAt(0)->row(), 0);
    QCOMPARE(box.tileAt(1)->row(), 1);
    QCOMPARE(tops(box), (QList<int>{2, 149}));
    devices.remove(5);   // past the end: nothing
    QCOMPARE(box.count(), 2);
}

void TestDevList::clearKeepsOldSelectionIndexHarmless()
{
    DeviceList devices;
    DeviceListView box(devices);
    box.show();
    for (int i = 0; i < 3; ++i)
        devices.add({});
    clickOn(box.tileAt(2)->actionWidget(DeviceTile::Action::Connect));
    devices.clear();
    QCOMPARE(box.count(), 0);
    // Clearing does not reset the index: it can point past the end of the list, and code that uses
    // it has to compare it with count() first.
    QCOMPARE(box.currentIndex(), 2);
    devices.add({});
    // The next click finds no tile at the old index to deselect and must cope with that before it
    // selects the new one.
    clickOn(box.tileAt(0)->actionWidget(DeviceTile::Action::Connect));
    QVERIFY(box.tileAt(0)->isSelected());
    QCOMPARE(box.currentIndex(), 0);
}

void TestDevList::handlerMayClearTheList()
{
    DeviceList devices;
    DeviceListView box(devices);
    box.show();
    devices.add({});
    devices.add({});
    // The handler removes the row whose tile is just sending the signal. The tile must therefore
    // live until its own click has been handled, which is why its deletion is deferred. It reacts
    // to any action, so the second click removes the last row.
    connect(&box, &DeviceListView::actionRequested, &box,
            [&devices](int item, DeviceTile::Action) { devices.remove(item); });
    clickOn(box.tileAt(1)->actionWidget(DeviceTile::Action::Delete));
    QCOMPARE(box.count(), 1);
    clickOn(box.tileAt(0)->actionWidget(DeviceTile::Action::Connect));
    QCOMPARE(box.count(), 0);
    // Runs the deferred deletions now, while the view still exists, so trouble in them shows up in
    // this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestDevList::controlsMadeWhenInView()
{
    DeviceList devices;
    DeviceListView box(devices);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    for (int i = 0; i < 20; ++i)
        devices.add({});
    // 530 px of view and one tile more: tiles 0 to 4 (tops 2 .. 590).
    for (int i = 0; i < 20; ++i)
        QCOMPARE(box.tileAt(i)->controlsMade(), i <= 4);

    // A tile out of view keeps what it is given and shows it once made.
    DeviceTile *far = box.tileAt(15);
    // Tile 15 has no controls yet. The record has to be held by the tile and put into the controls
    // when they are made.
    devices.update(15, [](DeviceRecord &r) {
        r.remote = true;
        r.address = QStringLiteral("10.66.0.15");
        r.name = QStringLiteral("Far");
        r.link = DeviceRecord::Link::Connected;
    });
    // The address can be read without the controls, and reading it must not make them.
    QCOMPARE(far->shownAddress(), QStringLiteral("10.66.0.15"));
    QVERIFY(!far->controlsMade());

    // Brings tile 15, at 2 + 15 * 147 = 2207, to the top of the view. Tile 10 ends at 1617, more
    // than a tile's room above, so it stays without controls.
    box.verticalScrollBar()->setValue(far->y());
    QVERIFY(far->controlsMade());
    QVERIFY(!box.tileAt(10)->controlsMade());
    QCOMPARE(far->nameLabel()->text(), QStringLiteral("Far"));
    QCOMPARE(far->tcpStateLabel()->text(), QStringLiteral("Connect"));
    QCOMPARE(far->ioCountLabel()->text(), QStringLiteral("No info"));
    QVERIFY(!far->restartLink()->linkEnabled());
    QVERIFY(far->nameLabel()->isVisible());
    // A width above zero shows that the late label was also fitted to its text.
    QVERIFY(far->tcpStateLabel()->width() > 0);

    // Asking for a control makes them too.
    QVERIFY(!box.tileAt(10)->controlsMade());
    QVERIFY(box.tileAt(10)->actionWidget(DeviceTile::Action::Delete));
    QVERIFY(box.tileAt(10)->controlsMade());
}

void TestDevList::onlyTilesNearTheViewAreShown()
{
    DeviceList devices;
    DeviceListView box(devices);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    for (int i = 0; i < 200; ++i) {
        DeviceRecord r;
        r.name = QStringLiteral("Dev %1").arg(i);
        devices.add(r);
    }
    // isHidden() tells whether the view itself hid a tile. A tile just outside the visible part is
    // not hidden by that measure, which is what the row lists below count on.
    const auto shownTiles = [&box] {
        QList<int> rows;
        for (int i = 0; i < box.count(); ++i)
            if (!box.tileAt(i)->isHidden())
                rows << i;
        return rows;
    };
    // 530 px of view and a tile's room below: tiles 0 to 4 (tops 2 .. 590).
    QCOMPARE(box.shownCount(), 200);
    QCOMPARE(shownTiles(), (QList<int>{0, 1, 2, 3, 4}));
    QCOMPARE(box.shownWidgetCount(), 5);

    // At the bottom, the last tiles and a tile's room above them.
    QScrollBar *bar = box.verticalScrollBar();
    // The content is 200 * 147 + 2 = 29402 high, so the view starts at 28872 and its room above at
    // 28725. Tile 195 ends at 28812 and is the first to reach into it.
    bar->setValue(bar->maximum());
    const QList<int> atBottom = shownTiles();
    QVERIFY(atBottom.size() <= 6);
    QCOMPARE(atBottom.last(), 199);
    for (int row : atBottom)
        QVERIFY(box.tileAt(row)->controlsMade());

    // Filtered, only listed tiles are shown: the view stays at the bottom
    // of what is left, and shows its top when scrolled there.
    box.setFilterText(QStringLiteral("Dev 19"));
    QCOMPARE(box.shownCount(), 11);   // 19 and 190 to 199
    QCOMPARE(shownTiles(), (QList<int>{195, 196, 197, 198, 199}));
    bar->setValue(0);
    QCOMPARE(shownTiles(), (QList<int>{19, 190, 191, 192, 193}));

    // The tile holding the keyboard stays shown while the view scrolls away.
    box.setFilterText(QString());
    box.focusTile(0);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box.tileAt(0)));
    bar->setValue(bar->maximum());
    // Qt takes the focus away from a widget that is hidden. The tile with the keyboard is
    // therefore left on show, however far away the view is.
    QVERIFY(!box.tileAt(0)->isHidden());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box.tileAt(0)));
    QVERIFY(box.tileAt(1)->isHidden());
    // Moving the keyboard on lets it go.
    QTest::keyClick(box.tileAt(0), Qt::Key_End);
    QCOMPARE(box.focusedTileIndex(), 199);
    QVERIFY(box.tileAt(0)->isHidden());
    QVERIFY(!box.tileAt(199)->isHidden());
}

// A saved list comes in as one insert; the marks it gives rows listed
// before it are announced after it.
void TestDevList::savedListIsOneInsert()
{
    DeviceList devices;
    DeviceListView box(devices);
    DeviceRecord hall;
    hall.address = QStringLiteral("10.66.0.11");
    hall.mac = Bytes6{0xD8, 0xB0, 0x4C, 0x00, 0x01, 0x01};
    devices.add(hall);
    QList<DeviceListEntry> saved;
    for (int i = 0; i < 300; ++i) {
        DeviceListEntry entry;
        entry.name = QStringLiteral("Dev %1").arg(i);
        // The first shares Hall's address.
        entry.ip = QStringLiteral("10.66.%1.%2").arg(i / 200).arg(i % 200 + 11);
        // The last two bytes count up so that no two entries share a MAC: 255 gives 02 FF and 256
        // gives 03 00. The only conflict left is the shared address.
        entry.mac = Bytes6{0xD8, 0xB0, 0x4C, 0x00, quint8(2 + i / 256), quint8(i % 256)};
        entry.macRead = true;
        saved << entry;
    }
    // The spies start after the first device was added, so they see the saved list only.
    QSignalSpy inserted(&box.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&box.model(), &QAbstractItemModel::dataChanged);
    box.model().addEntries(saved);
    QCOMPARE(inserted.count(), 1);
    // The one insert covers rows 1 to 300, behind the device that was there.
    QCOMPARE(inserted.at(0).at(1).toInt(), 1);
    QCOMPARE(inserted.at(0).at(2).toInt(), 300);
    QCOMPARE(box.count(), 301);
    QCOMPARE(box.model().rowCount(), 301);
    QCOMPARE(box.filter().rowCount(), 301);
    // Of the older rows only row 0 changes, since it now shares its address. The new rows bring
    // their marks with them and need no change signal.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    QCOMPARE(box.tileAt(0)->addressMarks(), int(DeviceListModel::ConflictMark));
    QCOMPARE(box.tileAt(1)->addressMarks(), int(DeviceListModel::ConflictMark));
    QCOMPARE(box.tileAt(300)->deviceName(), QStringLiteral("Dev 299"));
    // The last tile's place follows from the constants: 2 + 300 * 147 = 44102.
    QCOMPARE(box.tileAt(300)->y(), DeviceListView::Gap + 300 * (DeviceTile::ExpandedHeight + DeviceListView::Gap));

    // A full list takes what it has room for, still in one insert.
    devices.clear();
    // Five entries more than fit: the rest is left out, and the insert announces no more rows than
    // were added.
    QList<DeviceListEntry> many(DeviceList::capacity() + 5);
    inserted.clear();
    box.model().addEntries(many);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(box.count(), DeviceList::capacity());
}

// Tiles are widgets only once their rows come in or near the view; one made
// late shows its row as one made at once would, and takes its place in the
// window's focus chain.
void TestDevList::labelSizesAreAdjustSizes_data()
{
    // The rows vary what can change a label's size: text and script, font, alignment and a minimum
    // size. An invalid size stands for no minimum.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QSize>("minimum");
    const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("caption") << QStringLiteral("Dev MAC:") << 9 << false << left << QSize();
    QTest::newRow("address") << QStringLiteral("D8 B0 4C 12 00 01 ") << 9 << false << left << QSize();
    QTest::newRow("name, bold") << QStringLiteral("Greenhouse pumps") << 12 << true << left << QSize();
    QTest::newRow("Chinese") << QString::fromUtf8("温室水泵 设备") << 12 << true << left << QSize();
    QTest::newRow("right to left") << QString::fromUtf8("مضخة الدفيئة 2") << 9 << false << left << QSize();
    QTest::newRow("empty") << QString() << 9 << false << left << QSize();
    QTest::newRow("right aligned") << QStringLiteral("Refresh") << 9 << false << int(Qt::AlignRight | Qt::AlignTop)
                                   << QSize();
    QTest::newRow("minimum size") << QStringLiteral("Del") << 9 << false << left << QSize(40, 20);
}

void TestDevList::labelSizesAreAdjustSizes()
{
    // The cache measures a label once, and as adjustSize() would.
    QFETCH(QString, text);
    QFETCH(int, pointSize);
    QFETCH(bool, bold);
    QFETCH(int, alignment);
    QFETCH(QSize, minimum);
    QWidget tile;
    // Two labels with the same settings: the first is sized by Qt and serves as the measure, the
    // second by the cache.
    QLabel *labels[2] = {new QLabel(&tile), new QLabel(&tile)};
    for (QLabel *label : labels) {
        label->setTextFormat(Qt::PlainText);
        label->setFont(cardFont(pointSize, bold));
        label->setAlignment(Qt::Alignment(alignment));
        if (minimum.isValid())
            label->setMinimumSize(minimum);
        // Both start from the same fixed size, so a label that was not fitted at all would show.
        label->setGeometry(56, 45, 185, 16);
        label->setText(text);
    }
    labels[0]->adjustSize();
    // The cache is new, so the first fit has to measure, and the second one below can use what it
    // stored.
    LabelSizeCache sizes;
    sizes.fit(labels[1]);
    QCOMPARE(labels[1]->size(), labels[0]->size());
    // Taken from the cache the second time.
    auto *again = new QLabel(&tile);
    again->setTextFormat(Qt::PlainText);
    again->setFont(labels[1]->font());
    // The third label gets the same text, font and alignment, and must come out at the same size.
    again->setAlignment(Qt::Alignment(alignment));
    again->setText(text);
    sizes.fit(again);
    QCOMPARE(again->size(), labels[0]->size());
}

void TestDevList::tilesMadeAsTheyComeIntoView()
{
    QWidget window;
    auto *before = new QWidget(&window);
    before->setFocusPolicy(Qt::TabFocus);
    DeviceList devices;
    auto *box = new DeviceListView(devices, &window);
    // The tiles follow this widget in the tab order. It is set before the rows arrive, so that the
    // first tiles already find their place.
    box->setTabOrderAnchor(before);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QList<DeviceListEntry> saved(200);
    for (int i = 0; i < saved.size(); ++i)
        saved[i].name = QStringLiteral("Dev %1").arg(i);
    box->model().addEntries(saved);
    // 530 px of view and a tile's room below: tiles 0 to 4.
    const auto madeRows = [box] {
        QList<int> rows;
        for (DeviceTile *tile : box->tiles())
            rows << tile->row();
        return rows;
    };
    QCOMPARE(madeRows(), (QList<int>{0, 1, 2, 3, 4}));
    QCOMPARE(box->content()->findChildren<DeviceTile *>().size(), 5);

    // Selected and changed before its tile was made.
    box->selection().select(box->model().index(150), QItemSelectionModel::Select);
    devices.update(150, [](DeviceRecord &r) { r.link = DeviceRecord::Link::Connected; });
    // Looked up by object name, because tileAt() would make the tile and spoil the test.
    QVERIFY(!box->content()->findChild<DeviceTile *>(QStringLiteral("IOTDev_150")));

    // The scroll value is the place row 150 will have, 2 + 150 * 147 = 22052, worked out without
    // its tile.
    box->verticalScrollBar()->setValue(DeviceListView::Gap + 150 * (DeviceTile::ExpandedHeight + DeviceListView::Gap));
    auto *tile = box->content()->findChild<DeviceTile *>(QStringLiteral("IOTDev_150"));
    QVERIFY(tile);
    QCOMPARE(tile, box->tileAt(150));
    QVERIFY(tile->isVisible());
    QVERIFY(tile->controlsMade());
    QVERIFY(tile->isSelected());
    QCOMPARE(tile->nameLabel()->text(), QStringLiteral("Dev 150"));
    QCOMPARE(tile->tcpStateLabel()->text(), QStringLiteral("Connect"));
    // The five tiles from the top and at most six around the new place: rows 149 to 154 touch the
    // view with a tile's room on both sides. The rows scrolled past get none.
    QVERIFY(madeRows().size() <= 11);
    QVERIFY(!box->tileAt(149)->isHidden());
    // A tile that has left the view is hidden, not deleted.
    QVERIFY(box->tileAt(4)->isHidden());

    // In the chain after the tiles before it; a tile made for an earlier
    // row goes before it.
    QList<QWidget *> chain;
    // The focus chain is a ring, so the walk stops after 40 tiles, more than exist, and passes
    // some twice. Widgets that are not tiles are skipped.
    for (QWidget *w = before; chain.size() < 40; w = w->nextInFocusChain())
        if (qobject_cast<DeviceTile *>(w))
            chain << w;
    QList<QWidget *> ordered;
    for (DeviceTile *made : box->tiles())
        ordered << made;
    // The chain must run in row order, even for row 149, whose tile may be made after that of 150.
    QCOMPARE(chain.mid(0, ordered.size()), ordered);
    QCOMPARE(before->nextInFocusChain(), static_cast<QWidget *>(box->tileAt(0)));
}

void TestDevList::modelFollowsList()
{
    DeviceList devices;
    fillFour(devices);
    // The model is made over a list that is already filled, so it has to start with those rows and
    // not only follow later changes.
    DeviceListModel model(devices);
    QCOMPARE(model.rowCount(), 4);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    QCOMPARE(model.data(model.index(2)).toString(), QStringLiteral("Cellar pump"));
    QCOMPARE(model.data(model.index(2), DeviceListModel::AddressRole).toString(), QStringLiteral("10.66.1.7"));
    QCOMPARE(model.data(model.index(2), DeviceListModel::MacTextRole).toString(), QStringLiteral("D8 B0 4C 00 01 3C"));
    // A remote device has no MAC, and its text is empty rather than six zero bytes.
    QCOMPARE(model.data(model.index(3), DeviceListModel::MacTextRole).toString(), QString());
    QVERIFY(model.data(model.index(3), DeviceListModel::RemoteRole).toBool());
    QCOMPARE(model.data(model.index(1), DeviceListModel::IdRole).toULongLong(), devices.at(1).id);
    // An index past the end gives an invalid value.
    QVERIFY(!model.data(model.index(4)).isValid());

    devices.add({});
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 4);
    QCOMPARE(model.rowCount(), 5);
    devices.update(1, [](DeviceRecord &r) { r.link = DeviceRecord::Link::Connected; });
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(model.data(model.index(1), DeviceListModel::LinkRole).toInt(), int(DeviceRecord::Link::Connected));
    devices.remove(0);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.data(model.index(0)).toString(), QStringLiteral("Barn"));
    // Clearing is announced as a reset, not as removed rows, so users of the model have to handle
    // both signals.
    devices.clear();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 0);
}

void TestDevList::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("empty") << QString() << QList<int>{0, 1, 2, 3};
    // Blanks around the text are dropped, so a text of blanks alone filters nothing.
    QTest::newRow("blank") << QStringLiteral("   ") << QList<int>{0, 1, 2, 3};
    QTest::newRow("name, any case") << QStringLiteral("bARn") << QList<int>{1};
    QTest::newRow("part of a name") << QStringLiteral("pump") << QList<int>{2};
    QTest::newRow("spaces around") << QStringLiteral("  hall ") << QList<int>{0};
    QTest::newRow("address prefix") << QStringLiteral("10.66.0.") << QList<int>{0, 1};
    QTest::newRow("remote address") << QStringLiteral("192.0.2") << QList<int>{3};
    // A MAC is found with blanks, colons, dashes or no separators, in either case, and from any
    // part of it.
    QTest::newRow("MAC as shown") << QStringLiteral("01 2b") << QList<int>{1};
    QTest::newRow("MAC with colons") << QStringLiteral("4c:00:01:3C") << QList<int>{2};
    QTest::newRow("MAC with dashes") << QStringLiteral("d8-b0-4c-00-01-1a") << QList<int>{0};
    QTest::newRow("MAC bare") << QStringLiteral("d8b04c00011a") << QList<int>{0};
    QTest::newRow("MAC head of all") << QStringLiteral("D8B04C") << QList<int>{0, 1, 2};
    QTest::newRow("nothing") << QStringLiteral("garage") << QList<int>{};
    // The star is taken as a character, not as a wildcard, so no address contains this text.
    QTest::newRow("not a pattern") << QStringLiteral("10.66.*") << QList<int>{};
}

void TestDevList::filter()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, shown);
    DeviceList devices;
    DeviceListView box(devices);
    box.show();
    fillFour(devices);
    box.setFilterText(text);
    QCOMPARE(shownRows(box), shown);
    QCOMPARE(box.shownCount(), shown.size());
    // The tiles shown close up from the top; the list is as long as they are.
    int top = DeviceListView::Gap;
    // A tile that is filtered out leaves no hole: the next one shown starts right below the last,
    // by the height it really has. At the end top is one gap below the last tile, which is also
    // the height of the content.
    for (int row : shown) {
        QCOMPARE(box.tileAt(row)->y(), top);
        top += box.tileAt(row)->height() + DeviceListView::Gap;
    }
    QCOMPARE(box.content()->height(), top);
    QCOMPARE(box.filter().rowCount(), shown.size());

    // Emptied again, every tile is back in its place.
    box.setFilterText(QString());
    QCOMPARE(tops(box), (QList<int>{2, 149, 296, 443}));
}

void TestDevList::filterFollowsChanges()
{
    DeviceList devices;
    DeviceListView box(devices);
    box.show();
    fillFour(devices);
    box.setFilterText(QStringLiteral("pump"));
    QCOMPARE(shownRows(box), QList<int>{2});
    // A new device and a renamed one are filtered as they come.
    DeviceRecord fresh;
    fresh.name = QStringLiteral("Pump house");
    devices.add(fresh);
    // A device without a name, address or MAC matches no text and stays out of the filtered list.
    devices.add({});
    QCOMPARE(shownRows(box), (QList<int>{2, 4}));
    // Renaming is enough to bring a row into the list, and it appears in list order, before the
    // rows already shown.
    devices.update(0, [](DeviceRecord &r) { r.name = QStringLiteral("Hall pump"); });
    QCOMPARE(shownRows(box), (QList<int>{0, 2, 4}));
    QCOMPARE(tops(box).mid(0, 1), QList<int>{2});
    QCOMPARE(box.tileAt(2)->y(), 149);
    devices.update(2, [](DeviceRecord &r) { r.name = QStringLiteral("Cellar"); });
    QCOMPARE(shownRows(box), (QList<int>{0, 4}));
    QCOMPARE(box.tileAt(4)->y(), 149);
    // Row 4 becomes row 3 by the removal, still listed, and moves to the top.
    devices.remove(0);
    QCOMPARE(shownRows(box), QList<int>{3});
    QCOMPARE(box.tileAt(3)->y(), 2);
}

void TestDevList::arrowsMoveSelection()
{
    DeviceList devices;
    DeviceListView box(devices);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    for (int i = 0; i < 12; ++i)
        devices.add({});
    QSignalSpy clicks(&box, &DeviceListView::actionRequested);
    box.tileAt(0)->setFocus(Qt::TabFocusReason);
    // Keys go to whatever has the focus at that moment, as real ones do, so each press starts from
    // where the last one led.
    const auto press = [&box](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

    press(Qt::Key_Down);
    QCOMPARE(box.focusedTileIndex(), 1);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box.tileAt(1)));
    QVERIFY(box.tileAt(1)->isSelected());
    QVERIFY(!box.tileAt(0)->isSelected());
    QCOMPARE(box.currentIndex(), 1);
    // The selection model and the tiles must agree: an arrow leaves one selected row, the focused
    // one.
    QCOMPARE(box.selection().selectedRows(), QModelIndexList{box.model().index(1)});
    press(Qt::Key_Up);
    press(Qt::Key_Up);   // at the top it stays
    QCOMPARE(box.focusedTileIndex(), 0);
    press(Qt::Key_End);
    QCOMPARE(box.focusedTileIndex(), 11);
    // Scrolled so that the tile is in view, its controls made.
    QVERIFY(box.tileAt(11)->controlsMade());
    QVERIFY(box.verticalScrollBar()->value() > 0);
    // The tile's place is in content coordinates; taking off the scroll value turns it into the
    // view's, where it has to fit whole.
    QVERIFY(box.viewport()->rect().contains(
        box.tileAt(11)->geometry().translated(0, -box.verticalScrollBar()->value())));
    press(Qt::Key_Down);
    QCOMPARE(box.focusedTileIndex(), 11);
    // A page is the number of whole tiles in the view: 530 / 147 gives 3, so 11 goes to 8, and
    // Page Down from 0 goes to 3.
    press(Qt::Key_PageUp);
    // 530 px of view hold three whole tiles below the first.
    QCOMPARE(box.focusedTileIndex(), 8);
    press(Qt::Key_Home);
    QCOMPARE(box.focusedTileIndex(), 0);
    press(Qt::Key_PageDown);
    QCOMPARE(box.focusedTileIndex(), 3);

    // The filter's hidden tiles are passed by.
    devices.update(5, [](DeviceRecord &r) { r.name = QStringLiteral("five"); });
    devices.update(9, [](DeviceRecord &r) { r.name = QStringLiteral("nine"); });
    // Only the two named devices match. The placeholder "Unknown device" also has an "i", but the
    // filter looks at the record and not at the label.
    box.setFilterText(QStringLiteral("i"));
    // Tile 3 had the focus and is now filtered out, so it must have given the keyboard up.
    QVERIFY(QApplication::focusWidget() != box.tileAt(3));
    press(Qt::Key_Home);
    box.tileAt(5)->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    QCOMPARE(box.focusedTileIndex(), 9);
    press(Qt::Key_Up);
    QCOMPARE(box.focusedTileIndex(), 5);
    // Moving selects; it does not act on the device.
    QCOMPARE(clicks.count(), 0);

    // Left folds the tile, Right unfolds it.
    press(Qt::Key_Left);
    QVERIFY(box.tileAt(5)->isFolded());
    // Tile 9 follows the folded tile 5, the only one above it: 2 + 45 + 2 = 49. Unfolded, it is
    // back at 149.
    QCOMPARE(box.tileAt(9)->y(), 2 + 45 + 2);
    press(Qt::Key_Right);
    QVERIFY(!box.tileAt(5)->isFolded());
    QCOMPARE(box.tileAt(9)->y(), 149);
    QCOMPARE(clicks.count(), 0);
}

void TestDevList::keysOnTile()
{
    DeviceList devices;
    DeviceListView box(devices);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    fillFour(devices);
    QSignalSpy clicks(&box, &DeviceListView::actionRequested);
    DeviceTile *tile = box.tileAt(2);
    box.focusTile(2);
    QTest::keyClick(tile, Qt::Key_Delete);
    QTest::keyClick(tile, Qt::Key_Return);
    // On a link of the tile the keys are the tile's too.
    QTest::keyClick(tile->actionWidget(DeviceTile::Action::OpenWebsite), Qt::Key_Delete);
    // Shift with Delete is no command: four keys are pressed and three actions arrive.
    QTest::keyClick(tile, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(clicks.count(), 3);
    QCOMPARE(clicks.at(0), (QList<QVariant>{2, asked(DeviceTile::Action::Delete)}));
    QCOMPARE(clicks.at(1), (QList<QVariant>{2, asked(DeviceTile::Action::Connect)}));
    QCOMPARE(clicks.at(2), (QList<QVariant>{2, asked(DeviceTile::Action::Delete)}));
    // The focused tile shows a ring that the others do not.
    const QImage focused = tile->background()->canvas();
    const QImage other = box.tileAt(1)->background()->canvas();
    const QColor ring = tile->palette().color(QPalette::Highlight);
    // The point lies just inside the left side of the frame, where only the focused tile has the
    // highlight colour.
    QCOMPARE(QColor(focused.pixel(2, 60)), ring);
    QVERIFY(QColor(other.pixel(2, 60)) != ring);
}

void TestDevList::menuActsOnItsDevice()
{
    DeviceList devices;
    DeviceListView box(devices);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    fillFour(devices);
    QSignalSpy clicks(&box, &DeviceListView::actionRequested);

    // Opens the menu as the menu key would and finds it by name among the view's children, so the
    // menu of an earlier call must be gone by then.
    const auto openMenu = [&box](int row) -> QMenu * {
        DeviceTile *tile = box.tileAt(row);
        tile->setFocus(Qt::TabFocusReason);
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), tile->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(tile, &menuKey);
        return box.findChild<QMenu *>(QStringLiteral("mnu_Device"));
    };
    QMenu *menu = openMenu(3);
    QVERIFY(menu);
    QStringList texts;
    QList<QVariant> enabled;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        texts << action->text();
        // The batch entry has no tile action: an empty one here.
        if (action->isEnabled())
            enabled << action->data();
    }
    QCOMPARE(texts, (QStringList{QStringLiteral("&Connect"), QStringLiteral("Website"), QStringLiteral("Refresh"),
                                 QStringLiteral("Restart"), QStringLiteral("&Apply settings..."),
                                 QStringLiteral("Del")}));
    // A remote device cannot be restarted.
    QCOMPARE(enabled, (QList<QVariant>{asked(DeviceTile::Action::Connect), asked(DeviceTile::Action::OpenWebsite),
                                       asked(DeviceTile::Action::Refresh), QVariant(),
                                       asked(DeviceTile::Action::Delete)}));

    // The list changes while the menu is open: the action finds its device.
    devices.remove(0);
    // The menu was opened on row 3, and removing row 0 made that row 2. The action arrives with 2,
    // so the menu remembers the device and not its row.
    menu->actions().constLast()->trigger();
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0), (QList<QVariant>{2, asked(DeviceTile::Action::Delete)}));
    menu->close();
    // The closed menu is deleted later. Running that now keeps the next search by name from
    // finding the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    menu = openMenu(1);
    QVERIFY(menu);
    devices.remove(1);
    menu->actions().constFirst()->trigger();
    QCOMPARE(clicks.count(), 1);   // its device is gone: nothing
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A right click opens it at the mouse.
    QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(40, 40), box.tileAt(0)->mapToGlobal(QPoint(40, 40)));
    // The event is sent to the tile's background and has to reach the tile's menu from there.
    QApplication::sendEvent(box.tileAt(0)->actionWidget(DeviceTile::Action::Connect), &right);
    menu = box.findChild<QMenu *>(QStringLiteral("mnu_Device"));
    QVERIFY(menu);
    menu->actions().constFirst()->trigger();
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(clicks.at(1), (QList<QVariant>{0, asked(DeviceTile::Action::Connect)}));
    // Connect from the menu selects the tile, as a click on it does.
    QVERIFY(box.tileAt(0)->isSelected());
    menu->close();
}

// Steps separated by ";": "click N", "ctrl N", "shift N" (mouse on tile N),
// "focus N", a key name ("down", "up", "end", "sdown", "sup", "send": with
// Shift; "all": Ctrl+A), "filter TEXT".
void TestDevList::multiSelection_data()
{
    // The last column counts the actions reported. A plain click asks to connect; a click with
    // Ctrl or Shift, or a key that moves, only selects.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("connects");
    QTest::newRow("plain click selects one") << "click 0; click 2" << QList<int>{2} << 2;
    QTest::newRow("ctrl adds without connecting") << "click 0; ctrl 2" << QList<int>{0, 2} << 1;
    QTest::newRow("ctrl toggles off") << "click 0; ctrl 2; ctrl 0" << QList<int>{2} << 1;
    QTest::newRow("shift selects a range") << "click 1; shift 3" << QList<int>{1, 2, 3} << 1;
    QTest::newRow("shift range upwards") << "click 2; shift 0" << QList<int>{0, 1, 2} << 1;
    // The Ctrl click moves the start of the next range to 3. Shift on 1 then selects 1 to 3 and
    // drops 0, which was selected before.
    QTest::newRow("shift from a ctrl anchor") << "click 0; ctrl 3; shift 1" << QList<int>{1, 2, 3} << 1;
    QTest::newRow("plain click after many") << "click 0; shift 3; click 1" << QList<int>{1} << 2;
    QTest::newRow("shift down twice") << "focus 0; sdown; sdown" << QList<int>{0, 1, 2} << 0;
    // The start stays at 1 while the other end goes to 2, to 3 and back to 2, which leaves 1 and
    // 2. A range can shrink as well as grow.
    QTest::newRow("shift down then up") << "focus 1; sdown; sdown; sup" << QList<int>{1, 2} << 0;
    QTest::newRow("shift end") << "focus 1; send" << QList<int>{1, 2, 3} << 0;
    QTest::newRow("plain key after shift") << "focus 0; sdown; sdown; down" << QList<int>{3} << 0;
    QTest::newRow("ctrl a") << "focus 1; all" << QList<int>{0, 1, 2, 3} << 0;
    // Ctrl+A takes the listed rows only: the remote device in row 3 does not match the filter and
    // stays unselected.
    QTest::newRow("ctrl a leaves filtered out") << "filter 10.66; focus 0; all" << QList<int>{0, 1, 2} << 0;
    QTest::newRow("shift passes filtered out") << "filter 10.66.0; focus 0; send" << QList<int>{0, 1} << 0;
}

void TestDevList::multiSelection()
{
    QFETCH(QString, steps);
    QFETCH(QList<int>, selected);
    QFETCH(int, connects);
    DeviceList devices;
    DeviceListView box(devices);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    fillFour(devices);
    QSignalSpy clicks(&box, &DeviceListView::actionRequested);
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m) { QTest::keyClick(QApplication::focusWidget(), k, m); };
    for (const QString &step : steps.split(QLatin1Char(';'))) {
        // The first word is the step and all the rest its argument, so a filter text may contain
        // blanks.
        const QString op = step.trimmed().section(QLatin1Char(' '), 0, 0);
        const QString arg = step.trimmed().section(QLatin1Char(' '), 1);
        // Only the mouse steps call this; for others the argument need not be a number.
        const auto tileBack = [&box, &arg] {
            return box.tileAt(arg.toInt())->actionWidget(DeviceTile::Action::Connect);
        };
        if (op == QLatin1String("click"))
            QTest::mouseClick(tileBack(), Qt::LeftButton, {}, QPoint(2, 2));
        else if (op == QLatin1String("ctrl"))
            QTest::mouseClick(tileBack(), Qt::LeftButton, Qt::ControlModifier, QPoint(2, 2));
        else if (op == QLatin1String("shift"))
            QTest::mouseClick(tileBack(), Qt::LeftButton, Qt::ShiftModifier, QPoint(2, 2));
        else if (op == QLatin1String("focus"))
            box.focusTile(arg.toInt());
        else if (op == QLatin1String("down"))
            key(Qt::Key_Down, {});
        else if (op == QLatin1String("sdown"))
            key(Qt::Key_Down, Qt::ShiftModifier);
        else if (op == QLatin1String("sup"))
            key(Qt::Key_Up, Qt::ShiftModifier);
        else if (op == QLatin1String("send"))
            key(Qt::Key_End, Qt::ShiftModifier);
        else if (op == QLatin1String("all"))
            key(Qt::Key_A, Qt::ControlModifier);
        else if (op == QLatin1String("filter"))
            box.setFilterText(arg);
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
    QList<int> rows;
    for (int i = 0; i < box.count(); ++i) {
        // The tiles draw what the selection model holds.
        QCOMPARE(box.tileAt(i)->isSelected(), box.selection().isRowSelected(i));
        if (box.selection().isRowSelected(i))
            rows << i;
    }
    QCOMPARE(rows, selected);
    QList<quint64> ids;
    // The ids are expected in row order, whatever the order in which the rows were selected.
    for (int row : selected)
        ids << devices.at(row).id;
    QCOMPARE(box.selectedIds(), ids);
    QCOMPARE(clicks.count(), connects);
}

// The tile menu's "Apply settings..." names the selection when its tile is
// in it, else its tile alone.
void TestDevList::batchEntryActsOnSelection()
{
    DeviceList devices;
    DeviceListView box(devices);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    fillFour(devices);
    // The spy has the name of the helper asked() and hides it within this test.
    QSignalSpy asked(&box, &DeviceListView::batchSettingsRequested);
    const auto apply = [&box](int row) {
        box.showTileMenu(row, box.tileAt(row)->mapToGlobal(QPoint(5, 5)));
        auto *menu = box.findChild<QMenu *>(QStringLiteral("mnu_Device"));
        // A failed check in here leaves only this helper, and the test goes on. The count of
        // signals below then fails as well.
        QVERIFY(menu);
        auto *entry = menu->findChild<QAction *>(QStringLiteral("mi_TileBatchSettings"));
        QVERIFY(entry);
        QVERIFY(entry->isEnabled());
        entry->trigger();
        menu->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    box.focusTile(0);
    // Focusing tile 0 selected it; the Ctrl click adds tile 2, so rows 0 and 2 are selected when
    // the menus open.
    QTest::mouseClick(box.tileAt(2)->actionWidget(DeviceTile::Action::Connect), Qt::LeftButton, Qt::ControlModifier,
                      QPoint(2, 2));
    // Tile 2 is part of the selection, so its menu names both devices. Tile 1 is not, so its menu
    // names tile 1 alone.
    apply(2);
    apply(1);
    QCOMPARE(asked.count(), 2);
    QCOMPARE(asked.at(0).at(0).value<QList<quint64>>(), (QList<quint64>{devices.at(0).id, devices.at(2).id}));
    QCOMPARE(asked.at(1).at(0).value<QList<quint64>>(), QList<quint64>{devices.at(1).id});
    // The menu leaves the selection as it was.
    QCOMPARE(box.selectedIds(), (QList<quint64>{devices.at(0).id, devices.at(2).id}));
}

void TestDevList::tileIsAListItem()
{
    DeviceList devices;
    DeviceListView box(devices);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    fillFour(devices);
    QSignalSpy clicks(&box, &DeviceListView::actionRequested);
    DeviceTile *tile = box.tileAt(1);
    // Asks Qt for the tile's accessible side, which is what a screen reader would use.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(tile);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::ListItem);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Barn"));
    QVERIFY(face->state().selectable);
    QVERIFY(!face->state().selected);
    QVERIFY(face->state().expanded);
    QAccessibleActionInterface *actions = face->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(),
             (QStringList{QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction()}));

    // Pressed, it connects and is selected, as a click does.
    actions->doAction(QAccessibleActionInterface::pressAction());
    // Pressing goes the same way as a click: one connect action for row 1, and the tile becomes
    // selected.
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0), (QList<QVariant>{1, asked(DeviceTile::Action::Connect)}));
    QVERIFY(face->state().selected);
    // The state is read anew each time, so folding through the view shows at once.
    box.triggerAction(1, DeviceTile::Action::Fold);
    QVERIFY(face->state().collapsed);

    actions->doAction(QAccessibleActionInterface::showMenuAction());
    auto *menu = box.findChild<QMenu *>(QStringLiteral("mnu_Device"));
    QVERIFY(menu);
    menu->close();
    // Deletes the menu while the view it belongs to still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(TestDevList)
#include "tst_devlist.moc"
