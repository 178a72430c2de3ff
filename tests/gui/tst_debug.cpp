// Lines of the traffic debug window: time, direction and peer columns,
// hexadecimal text, passwords masked in UDP frames and parameter records,
// nothing while hidden; the device filter, Save as text, and the keyboard
// shortcut that opens the window from the main window; where its controls
// are as the window is resized.

#include "FakeServices.h"
#include "LayoutChecks.h"
#include "TestFiles.h"
#include "TestSettings.h"
#include "TrafficWindowControls.h"

#include "application/ToolApplication.h"
#include "mainwindow/MainWindow.h"
#include "protocol/udpframes.h"
#include "protocol/DeviceParamRecord.h"
#include "widgets/Controls.h"
#include "windows/TrafficWindow.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

// fromHex skips characters that are not hex digits, so a mistyped literal gives a shorter array
// and not an error.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The text becomes exactly six bytes: a shorter one is filled up with zero bytes, and of a longer
// one the loop reads the first six. The user "admin" gives 61 64 6D 69 6E 00.
Bytes6 buf6(const char *text)
{
    Bytes6 b{};
    const QByteArray bytes = QByteArray(text).leftJustified(6, '\0');
    for (int i = 0; i < 6; ++i)
        b[i] = quint8(bytes[i]);
    return b;
}

// A fixed time lets the tests spell out whole log lines. Its three digits of milliseconds give a
// time column of 23 characters.
const QDateTime Stamp(QDate(2026, 12, 15), QTime(18, 3, 4, 123));

// Time, two blanks, direction, two blanks, peer column, two blanks.
constexpr int BytesColumn = 23 + 2 + 5 + 2 + TrafficPeerWidth + 2;

// The line's byte tokens after its columns, or a marker when the columns
// are not those of direction.
QStringList tokens(const QString &line, const QString &direction)
{
    // The direction starts at 25, after 23 characters of time and two blanks. The marker makes a
    // wrong line fail a comparison with a readable text.
    if (line.mid(25, 5) != direction)
        return {QStringLiteral("<missing direction>")};
    // A line ends with a blank after its last byte. Skipping empty parts keeps that blank from
    // counting as one more token, so "FF 01 02 " gives three.
    return line.mid(BytesColumn).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Frames made here all carry the same time, so lines built from them differ in peer, direction and
// bytes only.
TrafficFrame frame(const char *peer, const char *hexBytes, int tag = TagTCPSend)
{
    return TrafficFrame{Stamp, tag, QLatin1String(peer), QByteArray::fromHex(hexBytes)};
}

} // namespace

// Each test function, and each row of a data driven one, starts with a new, empty and visible
// window from init(). Tests that need settings or the whole application build their own window or
// application on top of that.
class TestDebug : public QObject
{
    Q_OBJECT

private:
    // Owned here, made in init() and dropped in cleanup(), so no lines, devices or filter choice
    // pass from one test to the next.
    std::unique_ptr<TrafficWindow> FWindow;

    // Splitting an empty text would give a list with one empty string. An empty log is therefore
    // turned into an empty list, which makes lines().size() the true number of lines.
    QStringList lines() const
    {
        const QString text = trafficLog(*FWindow)->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }

private slots:
    void initTestCase() { installFontSubstitutes(); }

    void init()
    {
        // The window must be shown before a test adds traffic, because a hidden one drops it, as
        // hiddenWindowAddsNothing() checks.
        FWindow = std::make_unique<TrafficWindow>();
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    }

    void cleanup() { FWindow.reset(); }

    // The log grows with the window; the filter keeps its distance to the
    // bottom left corner, the buttons theirs to the bottom right.
    void geometry_data()
    {
        // The larger rows follow from the first five: the window grows by 304 x 224. The log takes
        // both, 336 + 224 = 560 high; the filter moves down only, 344 + 224 = 568; the buttons
        // move both ways, 288 + 304 = 592 and 408 + 304 = 712.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("mmo1") << QSize(496, 376) << "mmo1" << QRect(0, 0, 496, 336);
        QTest::newRow("lbl_TrafficPeer") << QSize(496, 376) << "lbl_TrafficPeer" << QRect(8, 348, 60, 17);
        QTest::newRow("cbb_TrafficPeer") << QSize(496, 376) << "cbb_TrafficPeer" << QRect(70, 344, 170, 25);
        QTest::newRow("btn_TrafficSave") << QSize(496, 376) << "btn_TrafficSave" << QRect(288, 344, 112, 25);
        QTest::newRow("btn1") << QSize(496, 376) << "btn1" << QRect(408, 344, 75, 25);
        QTest::newRow("larger: mmo1") << QSize(800, 600) << "mmo1" << QRect(0, 0, 800, 560);
        QTest::newRow("larger: lbl_TrafficPeer") << QSize(800, 600) << "lbl_TrafficPeer" << QRect(8, 572, 60, 17);
        QTest::newRow("larger: cbb_TrafficPeer") << QSize(800, 600) << "cbb_TrafficPeer" << QRect(70, 568, 170, 25);
        QTest::newRow("larger: btn_TrafficSave") << QSize(800, 600) << "btn_TrafficSave" << QRect(592, 568, 112, 25);
        QTest::newRow("larger: btn1") << QSize(800, 600) << "btn1" << QRect(712, 568, 75, 25);
    }

    void geometry()
    {
        QFETCH(QSize, size);
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        OpenTestSettings(dir.path());
        // Locals are destroyed in reverse order: the window goes first, then the settings close,
        // then the directory they lie in is removed. Declared in another order, the settings could
        // outlive their directory.
        const auto close = qScopeGuard([] { CloseTestSettings(); });
        TrafficWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The starting size is checked first, since the expected rectangles of both sizes are
        // measured from it.
        QCOMPARE(window.size(), QSize(496, 376));
        window.resize(size);
        // The window system may apply a new size later, so the size and then the control's place
        // are waited for, not read once.
        QTRY_COMPARE(window.size(), size);
        auto *widget = window.findChild<QWidget *>(name);
        QVERIFY(widget);
        QTRY_COMPARE(widget->geometry(), rect);
    }

    void textsFit_data()
    {
        AddLanguageRows();
    }

    void textsFit()
    {
        QFETCH(bool, chinese);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        OpenTestSettings(dir.path());
        const auto close = qScopeGuard([] { CloseTestSettings(); });
        // The language is set before the window is built. The button's text then proves that the
        // language took effect, so that the search for clipped texts below measures the right
        // ones.
        testSession().setChinese(chinese);
        TrafficWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(saveButton(window)->text(), chinese ? QStringLiteral("另存为文本...") : QStringLiteral("Save as text..."));
        QCOMPARE(ClippedTexts(&window), QStringList());
    }

    void plainLines_data()
    {
        // The peer column is 21 wide, enough for the longest IPv4 address with a five digit port
        // (15 + 1 + 5), and two blanks follow it. A peer of 15 characters is thus followed by 8
        // blanks, one of 20 by 3.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("line");
        QTest::newRow("TCP sent") << hex("FF0102") << 1 << QStringLiteral("10.66.0.11:8899")
                                  << QStringLiteral("2026-12-15 18:03:04.123  TCP >  10.66.0.11:8899        FF 01 02 ");
        QTest::newRow("TCP received") << hex("8201FF") << 2 << QStringLiteral("10.66.0.11:1902")
                                      << QStringLiteral("2026-12-15 18:03:04.123  TCP <  10.66.0.11:1902        82 01 FF ");
        QTest::newRow("UDP search frame") << hex("FF010102") << 3 << QStringLiteral("255.255.255.255:1901")
                                          << QStringLiteral("2026-12-15 18:03:04.123  UDP >  255.255.255.255:1901   FF 01 01 02 ");
        QTest::newRow("UDP status reply") << hex("FF01034B") << 4 << QStringLiteral("10.66.0.12:1901")
                                          << QStringLiteral("2026-12-15 18:03:04.123  UDP <  10.66.0.12:1901        FF 01 03 4B ");
        // A tag outside 1 to 4 shows "?" padded to the five characters of a direction, so the
        // later columns stay in place. The mixed case input also shows that bytes are written in
        // capitals.
        QTest::newRow("unknown tag") << hex("0A0b") << 7 << QStringLiteral("10.66.0.12:1901")
                                     << QStringLiteral("2026-12-15 18:03:04.123  ?      10.66.0.12:1901        0A 0B ");
        // An empty peer shows as "-", and a frame without bytes still gets its line, which ends
        // with the padded peer column.
        QTest::newRow("empty buffer") << QByteArray() << 1 << QString()
                                      << QStringLiteral("2026-12-15 18:03:04.123  TCP >  -                      ");
    }

    void plainLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, tag);
        QFETCH(QString, peer);
        QFETCH(QString, line);
        FWindow->addFrame(TrafficFrame{Stamp, tag, peer, bytes});
        QCOMPARE(lines(), QStringList{line});
    }

    // A frame handed on without a peer gets the time it arrived.
    void traceWithoutPeerIsStampedNow()
    {
        // The clock is read before and after the call. The line's stamp has to lie between the
        // two, which needs no assumption about how long the call takes.
        const QDateTime before = QDateTime::currentDateTime();
        FWindow->addTraffic(hex("FF0102"), 1);
        const QDateTime after = QDateTime::currentDateTime();
        const QString line = lines().value(0);
        // The 22 blanks are the rest of the 21 wide peer column after the "-", which is 20, and
        // the two blanks that end the column.
        static const QRegularExpression shape(
            QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3})  TCP >  - {22}FF 01 02 $"));
        const QRegularExpressionMatch m = shape.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        const QDateTime stamp = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        QVERIFY(stamp.isValid());
        QVERIFY(stamp >= before && stamp <= after);
    }

    // A device streaming garbage cannot make the log grow without end: the
    // oldest lines go, the newest stays whole.
    void logKeepsItsBudget()
    {
        // The payload is the frame's number in decimal digits, so the number of tokens on a line
        // tells roughly which frame it came from.
        for (int i = 0; i < TrafficWindow::MaxLogLines + 10; ++i)
            FWindow->addTraffic(QByteArray::number(i), 4);
        QCOMPARE(trafficLog(*FWindow)->blockCount(), TrafficWindow::MaxLogLines);
        QCOMPARE(tokens(lines().last(), QStringLiteral("UDP <")).size(),
                 QByteArray::number(TrafficWindow::MaxLogLines + 9).size());
        // Ten lines too many were added, so frames 0 to 9 must be gone and frame 10 comes first,
        // with two tokens. With one line fewer dropped, frame 9 would be first and show a single
        // token.
        QCOMPARE(tokens(lines().first(), QStringLiteral("UDP <")).size(), QByteArray::number(10).size());
        // The second half tests the limit on characters, so it starts from an empty log.
        FWindow->clearLog();

        const QByteArray chunk(64 * 1024, char(0xA5)); // 3 characters a byte in the log
        // One chunk of 65536 bytes makes 196608 characters of hexadecimal text. The count comes to
        // about three times the character budget, plus three, so that lines have to be dropped
        // whatever the budget is.
        const int chunks = 3 * TrafficWindow::MaxLogCharacters / (3 * chunk.size()) + 3;
        // The leading byte numbers the line, so the last one can be recognised below.
        for (int i = 0; i < chunks; ++i)
            FWindow->addTraffic(QByteArray(1, char(i)) + chunk, 2);
        const QTextDocument *doc = trafficLog(*FWindow)->document();
        // The log may pass its budget by the hexadecimal text of one such line and 16 characters,
        // since the newest line is kept whole even if it alone crosses the limit.
        QVERIFY2(doc->characterCount() <= TrafficWindow::MaxLogCharacters + 3 * (chunk.size() + 1) + 16,
                 qPrintable(QString::number(doc->characterCount())));
        const QStringList kept = lines();
        QVERIFY(kept.size() < chunks);
        QVERIFY(kept.size() >= 2);
        // The last line must be the newest: its first byte is the index of the last chunk in two
        // digits. With 20 chunks, for example, it starts with "13 A5". This needs an index that
        // fits in one byte.
        QVERIFY(kept.last().mid(BytesColumn).startsWith(
            QStringLiteral("%1 A5").arg(chunks - 1, 2, 16, QLatin1Char('0')).toUpper()));
        // Lines are dropped whole and not cut: a kept one has the 55 characters of the columns and
        // three for each of its 65537 bytes, 196666 together.
        for (const QString &line : kept)
            QCOMPARE(line.size(), int(BytesColumn + 3 * (chunk.size() + 1)));
    }

    void restartFrameHidesPassword()
    {
        // Restart for D8 B0 4C 00 00 01 as user "admin" with password "tesvo".
        const QByteArray frame = buildParamFrame(UdpCmdRestart, Bytes6{0xD8, 0xB0, 0x4C, 0x00, 0x00, 0x01},
                                                 buf6("admin"), buf6("tesvo"));
        FWindow->addFrame(TrafficFrame{Stamp, 3, QStringLiteral("255.255.255.255:1901"), frame});
        // The six password bytes at 15 to 20 are masked, the zero byte that fills them up
        // included, so the mask does not tell how long the password is. The user name before them
        // stays readable.
        QCOMPARE(lines(), QStringList{QStringLiteral("2026-12-15 18:03:04.123  UDP >  255.255.255.255:1901   "
                                                     "FF 13 02 D8 B0 4C 00 00 01 61 64 6D 69 6E 00 ** ** ** ** ** ** 24 ")});
        // The same bytes over TCP are not a configuration frame.
        FWindow->addTraffic(frame, 1);
        // Whether a frame is masked depends on its tag as well as its bytes: the same array marked
        // as TCP shows the password field in full.
        QVERIFY(lines().at(1).contains(QStringLiteral("74 65 73 76 6F 00")));
    }

    void maskedPasswords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QList<int>>("masked");
        // Neighbouring bytes differ, so a byte shown at the wrong place fails the comparison.
        QByteArray record(DeviceParamRecord::Size, '\0');
        for (int i = 0; i < record.size(); ++i)
            record[i] = char(i * 7 + 1);
        // The write frame carries the first WritePrefixSize bytes of the record, and with them the
        // record's own password field.
        QByteArray prefix = record.left(DeviceParamRecord::WritePrefixSize);
        const QByteArray write = buildParamFrame(UdpCmdWriteParam, Bytes6{1, 2, 3, 4, 5, 6}, buf6("admin"),
                                                 buf6("pw"), prefix);
        // In the write frame the first masked field is the login's, at 15 to 20. The second is the
        // record's, at 43 to 48 in the record and 64 to 69 here, because 21 bytes stand before the
        // record. The order of the list does not matter, as it is only searched.
        QList<int> writeMasked, recordMasked;
        for (int i = 0; i < 6; ++i) {
            writeMasked << 15 + i << 64 + i;
            recordMasked << 43 + i;
        }
        QTest::newRow("write frame sent") << write << 3 << writeMasked;
        QTest::newRow("own write frame received back") << write << 4 << writeMasked;
        QTest::newRow("parameter record received") << record << 4 << recordMasked;
        QTest::newRow("record over TCP is not masked") << record << 2 << QList<int>();
    }

    void maskedPasswords()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, tag);
        QFETCH(QList<int>, masked);
        FWindow->addTraffic(bytes, tag);
        // The tag is the index, so the first entry is a filler and the rows may use tags 1 to 4
        // only.
        const QString directions[] = {QString(), QStringLiteral("TCP >"), QStringLiteral("TCP <"),
                                      QStringLiteral("UDP >"), QStringLiteral("UDP <")};
        // value(0) gives an empty string if nothing was logged. tokens() turns that into its
        // marker, and the size comparison fails instead of an index running past the end.
        const QStringList t = tokens(lines().value(0), directions[tag]);
        QCOMPARE(t.size(), bytes.size());
        for (int i = 0; i < bytes.size(); ++i) {
            const QString expected = masked.contains(i)
                ? QStringLiteral("**")
                : QStringLiteral("%1").arg(quint8(bytes[i]), 2, 16, QLatin1Char('0')).toUpper();
            QCOMPARE(t.at(i), expected);
        }
    }

    void hiddenWindowAddsNothing()
    {
        FWindow->hide();
        FWindow->addTraffic(hex("FF0102"), 1);
        // Traffic that arrived while the window was hidden is not held back for later: shown
        // again, the log is still empty.
        FWindow->show();
        QVERIFY(lines().isEmpty());
        FWindow->addTraffic(QByteArray(1, char(0x7E)), 1);
        QCOMPARE(lines().size(), 1);
        QVERIFY(lines().at(0).endsWith(QStringLiteral("  TCP >  -                      7E ")));
        QTest::mouseClick(clearButton(*FWindow), Qt::LeftButton);
        QVERIFY(lines().isEmpty());
        // This test opens no settings, and the title is then the Chinese one.
        QCOMPARE(FWindow->windowTitle(), QStringLiteral("调试窗口"));
    }

    // The filter offers every device seen, in the order seen; choosing one
    // shows its kept lines only, and all again shows every line in order.
    void filterByDevice()
    {
        QComboBox *filter = peerBox(*FWindow);
        FWindow->addFrame(frame("255.255.255.255:1901", "FF010102", TagUDPSend));
        FWindow->addFrame(frame("10.66.0.11:1901", "FF0111", TagUDPReceive));
        FWindow->addFrame(frame("10.66.0.12:1901", "FF0112", TagUDPReceive));
        FWindow->addFrame(frame("10.66.0.11:8899", "72"));
        // A frame without a peer gets a line but no entry in the filter. The five frames therefore
        // give four entries: one for all and three devices, since the two ports of one host share
        // an entry.
        FWindow->addTraffic(hex("73"), TagTCPSend);
        QCOMPARE(filter->count(), 4);
        QCOMPARE(filter->itemData(0).toString(), QString());
        QCOMPARE(filter->itemText(1), QStringLiteral("255.255.255.255"));
        QCOMPARE(filter->itemText(2), QStringLiteral("10.66.0.11"));
        QCOMPARE(filter->itemText(3), QStringLiteral("10.66.0.12"));
        const QStringList all = lines();
        QCOMPARE(all.size(), 5);

        filter->setCurrentIndex(2);
        QCOMPARE(FWindow->peerFilter(), QStringLiteral("10.66.0.11"));
        // The chosen device has the second and the fourth line, one on each of its ports; the
        // filter compares hosts, not ports.
        QCOMPARE(lines(), (QStringList{all.at(1), all.at(3)}));
        // New lines of the chosen device show, the others are kept unseen.
        FWindow->addFrame(frame("10.66.0.12:8899", "7412"));
        FWindow->addFrame(frame("10.66.0.11:8899", "7411"));
        QCOMPARE(lines().size(), 3);
        QVERIFY(lines().last().endsWith(QStringLiteral("74 11 ")));
        QCOMPARE(filter->count(), 4);

        // One of these two lines arrived while another device was chosen. It was kept and shows
        // now.
        filter->setCurrentIndex(3);
        QCOMPARE(lines().size(), 2);
        QVERIFY(lines().at(0).endsWith(QStringLiteral("FF 01 12 ")));
        QVERIFY(lines().at(1).endsWith(QStringLiteral("74 12 ")));

        filter->setCurrentIndex(0);
        // The five first lines and the two added under the filter are back, in the order they
        // arrived.
        QCOMPARE(lines().size(), 7);
        QCOMPARE(lines().mid(0, 5), all);

        // Clear forgets the lines and the devices seen.
        filter->setCurrentIndex(2);
        // Clearing under a chosen device also sets the filter back to all. Otherwise the frame of
        // a new device added next would stay unseen.
        FWindow->clearLog();
        QCOMPARE(filter->count(), 1);
        QCOMPARE(filter->currentIndex(), 0);
        QVERIFY(lines().isEmpty());
        FWindow->addFrame(frame("10.66.0.13:8899", "75"));
        QCOMPARE(lines().size(), 1);
        QCOMPARE(filter->count(), 2);
    }

    // The filter can only show what the log kept: its budget holds too.
    void filterShowsOnlyKeptLines()
    {
        // Even frames come from one host and odd ones from the other. Frame 0 is even, which makes
        // its host entry 1 of the filter.
        for (int i = 0; i < TrafficWindow::MaxLogLines + 5; ++i)
            FWindow->addFrame(frame(i % 2 ? "10.66.0.11:8899" : "10.66.0.12:8899", "7E"));
        peerBox(*FWindow)->setCurrentIndex(1);
        QCOMPARE(FWindow->peerFilter(), QStringLiteral("10.66.0.12"));
        // Frames 0 to 4 have been dropped, so the kept ones start with an odd number. The even
        // ones among them are half the limit, rounded down if it is odd.
        QCOMPARE(lines().size(), TrafficWindow::MaxLogLines / 2);
        peerBox(*FWindow)->setCurrentIndex(0);
        QCOMPARE(lines().size(), TrafficWindow::MaxLogLines);
    }

    void saveAsText_data()
    {
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("fileName"); // empty: the dialog is cancelled
        QTest::addColumn<int>("savedLines");   // -1: the file cannot be written
        // Entry 2 is the second host seen, which sent two of the three frames. The cancelled row's
        // count is never read, as the test returns before that.
        QTest::newRow("every device") << 0 << QStringLiteral("traffic.txt") << 3;
        QTest::newRow("one device") << 2 << QStringLiteral("traffic.txt") << 2;
        QTest::newRow("cancelled") << 0 << QString() << 0;
        // The folder in this name does not exist, so the file cannot be created.
        QTest::newRow("unwritable") << 0 << QStringLiteral("missing/traffic.txt") << -1;
    }

    // Save writes the lines shown, one a line, readable by the owner only.
    void saveAsText()
    {
        QFETCH(int, filterIndex);
        QFETCH(QString, fileName);
        QFETCH(int, savedLines);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The English texts, for the messages.
        QTemporaryDir texts;
        // The settings get a directory of their own. In the one meant for the saved file, they
        // would break the check that a cancelled save leaves it empty.
        QVERIFY(texts.isValid());
        OpenTestSettings(texts.path());
        const auto closeTexts = qScopeGuard([] { CloseTestSettings(); });
        FakeDialogs dialogs;
        FWindow->setDialogs(&dialogs);
        const QString path = fileName.isEmpty() ? QString() : dir.filePath(fileName);
        // The fake file dialog answers with this path; an empty one stands for a cancelled dialog.
        dialogs.SaveFileAnswer = path;
        const QByteArray restart = buildParamFrame(UdpCmdRestart, Bytes6{0xD8, 0xB0, 0x4C, 0, 0, 1}, buf6("admin"),
                                                   buf6("tesvo"));
        FWindow->addFrame(TrafficFrame{Stamp, TagUDPSend, QStringLiteral("255.255.255.255:1901"), restart});
        FWindow->addFrame(frame("10.66.0.11:8899", "72"));
        FWindow->addFrame(frame("10.66.0.11:8899", "FE040402", TagTCPReceive));
        peerBox(*FWindow)->setCurrentIndex(filterIndex);
        // The text is read before the click, so the file is compared with what was on screen when
        // the user saved.
        const QString shown = trafficLog(*FWindow)->toPlainText();

        QTest::mouseClick(saveButton(*FWindow), Qt::LeftButton);
        QCOMPARE(dialogs.FileStarts.size(), 1);
        QVERIFY(dialogs.FileFilters.value(0).contains(QStringLiteral("*.txt")));
        if (fileName.isEmpty()) {
            QVERIFY(dialogs.Messages.isEmpty());
            QVERIFY(QDir(dir.path()).isEmpty());
            return;
        }
        QCOMPARE(dialogs.Messages.size(), 1);
        if (savedLines < 0) {
            // The fixed words and the colon take 38 characters beside the path. More than 40 means
            // that at least three characters of a reason follow.
            QVERIFY2(dialogs.Messages.at(0).startsWith(QStringLiteral("The traffic could not be written to %1: ").arg(path))
                         && dialogs.Messages.at(0).size() > path.size() + 40,
                     qPrintable(dialogs.Messages.at(0)));
            QVERIFY(!QFileInfo::exists(path));
            return;
        }
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        // The window's text has no newline after its last line, the file has one, so newlines
        // count the lines. The file is read without text translation, so other line ends would
        // fail here.
        QCOMPARE(text, shown.toUtf8() + '\n');
        QCOMPARE(text.count('\n'), savedLines);
        QCOMPARE(dialogs.Messages.at(0), QStringLiteral("%1 line(s) saved to %2.").arg(savedLines).arg(path));
        // The file is made from the masked lines, so the password's bytes must not reach the disk
        // either.
        QVERIFY(!text.contains(QByteArray("74 65 73 76 6F")));
        // Only the group's and others' read and write bits are compared; the owner's bits may vary
        // with the platform.
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                             | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }

    // Ctrl+Shift+T on the main window opens the traffic window, which then
    // lists the engine's frames with their peer, as the hidden entry does.
    void shortcutOpensWindowWithEnginesFrames()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The settings file is written before the application is built on its directory: it picks
        // English.
        WriteTestFile(dir.filePath(QStringLiteral("program.ini")), "[System]\r\nLanguage=0\r\nWelcomScreen=0\r\n");
        FakeServices services;
        ToolApplication app(services, dir.path());
        app.createForms();
        app.run();
        QVERIFY(QTest::qWaitForWindowExposed(app.mainWindow()));
        QVERIFY(!app.traffic()->isVisible());
        const auto *entry = app.mainWindow()->findChild<QAction *>(QStringLiteral("N1"));
        // The menu entry exists but is hidden, so the window can open only by way of the shortcut.
        QVERIFY(entry && !entry->isVisible());
        QTest::keyClick(app.mainWindow(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(app.traffic()->isVisible());

        // The fake input dialog returns this as the typed address, so it has to be set before
        // addRemoteDevice() asks.
        services.DialogsFake.InputAnswer = QStringLiteral("10.66.0.20");
        app.mainWindow()->deviceSide()->addRemoteDevice();
        app.mainWindow()->selectDevice(0);
        // Once the connection is accepted the engine sends its first request, the single byte 7E,
        // which gives the one line expected.
        services.Tcp->AcceptConnection();
        const QStringList shown = trafficLog(*app.traffic())->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.at(0).mid(25).startsWith(QStringLiteral("TCP >  10.66.0.20:")), qPrintable(shown.at(0)));
        QVERIFY(shown.at(0).endsWith(QStringLiteral("  7E ")));
        QCOMPARE(peerBox(*app.traffic())->itemText(1), QStringLiteral("10.66.0.20"));
        app.mainWindow()->close();
        app.finish();
    }

    // The application's log file gets every frame while the traffic window
    // stays closed, with the same line the window would show.
    void logFileWhileWindowClosed()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WriteTestFile(dir.filePath(QStringLiteral("program.ini")), "[System]\r\nLanguage=0\r\nWelcomScreen=0\r\n");
        FakeServices services;
        ToolApplication app(services, dir.path());
        QString error;
        // A directory cannot be opened as a log file: the call returns false and fills the error
        // text, and a later call with a proper path still works.
        QVERIFY(!app.openTrafficLog(dir.path(), &error));
        QVERIFY(!error.isEmpty());
        const QString log = dir.filePath(QStringLiteral("traffic.log"));
        // The log is opened before the forms exist and before the engine runs, so that the first
        // frame is in it too.
        QVERIFY2(app.openTrafficLog(log, &error), qPrintable(error));
        app.createForms();
        app.run();
        QVERIFY(QTest::qWaitForWindowExposed(app.mainWindow()));

        services.DialogsFake.InputAnswer = QStringLiteral("10.66.0.20");
        app.mainWindow()->deviceSide()->addRemoteDevice();
        app.mainWindow()->selectDevice(0);
        services.Tcp->AcceptConnection();
        services.Tcp->Arrive(hex("FE040402"));
        QVERIFY(!app.traffic()->isVisible());
        // The hidden window holds nothing although the file has the frames, so the file does not
        // get its lines from the window.
        QVERIFY(trafficLog(*app.traffic())->toPlainText().isEmpty());
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList written = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The counts request, the counts, the outputs request they bring.
        QCOMPARE(written.size(), 3);
        // The peer column starts at 32: time 23, two blanks, direction 5, two blanks. The port is
        // taken from the line, as the test does not set it.
        const QString peer = written.at(0).mid(32, TrafficPeerWidth).trimmed();
        QVERIFY2(peer.startsWith(QStringLiteral("10.66.0.20:")), qPrintable(peer));
        // A negative width pads on the right, as the log does for its peer column.
        QCOMPARE(written.at(0).mid(25), QStringLiteral("TCP >  %1  7E ").arg(peer, -TrafficPeerWidth));
        QCOMPARE(written.at(1).mid(25), QStringLiteral("TCP <  %1  FE 04 04 02 ").arg(peer, -TrafficPeerWidth));
        QCOMPARE(written.at(2).mid(25, 5), QStringLiteral("TCP >"));
        for (const QString &line : written)
            QVERIFY2(QDateTime::fromString(line.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).isValid(), qPrintable(line));
        app.mainWindow()->close();
        app.finish();
    }
};

QTEST_MAIN(TestDebug)
#include "tst_debug.moc"
