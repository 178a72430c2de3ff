// The traffic log: the line of each frame (time, direction, peer, bytes with
// passwords masked), the recorder on a whole engine (what it traces, with
// which peer, leaving the wire as it was) and the file it is written to.

#include "FakeSocketFactory.h"

#include "DeviceEngine.h"
#include "TrafficLogFile.h"
#include "TrafficLogLine.h"
#include "TrafficRecorder.h"
#include "protocol/udpframes.h"
#include "protocol/DeviceParamRecord.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fixed local time whose milliseconds are not zero, so the expected lines can spell out
// "18:03:04.123" in full. The recorder test counts on from it, one millisecond a frame.
const QDateTime Stamp(QDate(2026, 12, 15), QTime(18, 3, 4, 123));

// Fills a six-byte field from text: "pw" becomes 'p', 'w' and four zero bytes. Longer text is not
// cut by leftJustified, but the loop takes just the first six bytes, so there is no terminator at
// full length.
Bytes6 buf6(const char *text)
{
    Bytes6 b{};
    const QByteArray bytes = QByteArray(text).leftJustified(6, '\0');
    for (int i = 0; i < 6; ++i)
        b[i] = quint8(bytes[i]);
    return b;
}

// Two upper-case digits with a leading zero, so 0x0A gives "0A". It is worked out here apart from
// the log's own formatter, so the two can be compared.
QString hexOf(quint8 b)
{
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

// The bytes column of a log line.
QStringList byteTokens(const QString &line)
{
    // Time (23 characters), direction (5) and peer, each followed by two spaces. With the 21
    // characters of the longest peer the bytes start at column 55; a change of the line's layout
    // must be made here too.
    const int bytesColumn = 23 + 2 + 5 + 2 + TrafficPeerWidth + 2;
    // A space follows each byte, the last one included, so without SkipEmptyParts the list would
    // end in an empty token and the size checks would fail.
    return line.mid(bytesColumn).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A file that cannot be opened gives a marker text instead of an empty array, so it can't pass for
// an empty log in a comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Checks the log from the text of one frame up to the file on disk. The table-driven tests call
// the formatting functions directly with a fixed time; the recorder test runs a whole engine on
// fake sockets and compares the traced frames with what those sockets hold. The file tests work in
// a temporary folder of their own. No test leaves state for another, apart from the metatype
// registered at the start.
class TestTrafficLog : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test; a registered type can also travel through queued signal
    // connections.
    void initTestCase() { qRegisterMetaType<TrafficFrame>(); }

    // The expected lines are written out whole, not built from the width constants, so a change of
    // any column, gap or trailing space shows up as a failure.
    void lines_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("line");
        QTest::newRow("TCP sent") << 1 << QStringLiteral("10.66.0.11:8899") << QByteArray::fromHex("FF0102")
                                  << QStringLiteral("2026-12-15 18:03:04.123  TCP >  10.66.0.11:8899        FF 01 02 ");
        QTest::newRow("TCP received") << 2 << QStringLiteral("10.66.0.11:1902") << QByteArray::fromHex("8201FF")
                                      << QStringLiteral("2026-12-15 18:03:04.123  TCP <  10.66.0.11:1902        82 01 FF ");
        QTest::newRow("UDP search broadcast")
            << 3 << QStringLiteral("255.255.255.255:1901") << QByteArray::fromHex("FF010102")
            << QStringLiteral("2026-12-15 18:03:04.123  UDP >  255.255.255.255:1901   FF 01 01 02 ");
        QTest::newRow("UDP reply") << 4 << QStringLiteral("10.66.0.12:1901") << QByteArray::fromHex("FF01034B")
                                   << QStringLiteral("2026-12-15 18:03:04.123  UDP <  10.66.0.12:1901        FF 01 03 4B ");
        // A tag outside the four known ones still gives a full line: "?" is padded to the five
        // characters of "TCP >", so the later columns stay in place.
        QTest::newRow("unknown tag") << 7 << QStringLiteral("10.0.0.1:1") << QByteArray::fromHex("0A0B")
                                     << QStringLiteral("2026-12-15 18:03:04.123  ?      10.0.0.1:1             0A 0B ");
        // An empty peer is shown as "-" and padded like any other; with no bytes the line ends
        // after the gap that follows the peer.
        QTest::newRow("no peer, no bytes") << 1 << QString() << QByteArray()
                                           << QStringLiteral("2026-12-15 18:03:04.123  TCP >  -                      ");
        // The peer fills its column completely, 15 characters of address, a colon and 5 of port,
        // and the two spaces of the gap must still be there.
        QTest::newRow("longest peer") << 4 << QStringLiteral("255.255.255.255:65535") << QByteArray(1, char(0x7E))
                                      << QStringLiteral("2026-12-15 18:03:04.123  UDP <  255.255.255.255:65535  7E ");
    }

    void lines()
    {
        QFETCH(int, tag);
        QFETCH(QString, peer);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, line);
        QCOMPARE(trafficLogLine(TrafficFrame{Stamp, tag, peer, bytes}), line);
    }

    // Each row names the byte positions that must appear as "**". The same bytes come with
    // different tags, because masking depends on the transport as well as on the content.
    void maskedPasswords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QList<int>>("masked");
        QByteArray record(DeviceParamRecord::Size, '\0');
        // Steps of 7 give neighbouring bytes different values, and a value comes back only after
        // 256 bytes, so a byte shown in the wrong place is noticed.
        for (int i = 0; i < record.size(); ++i)
            record[i] = char(i * 7 + 1);
        const QByteArray write = buildParamFrame(UdpCmdWriteParam, Bytes6{1, 2, 3, 4, 5, 6}, buf6("admin"),
                                                 buf6("pw"), record.left(DeviceParamRecord::WritePrefixSize));
        const QByteArray restart = buildParamFrame(UdpCmdRestart, Bytes6{0xD8, 0xB0, 0x4C, 0, 0, 1}, buf6("admin"),
                                                   buf6("tesvo"));
        QList<int> frameMasked, writeMasked, recordMasked;
        for (int i = 0; i < 6; ++i) {
            // The frame's password field takes bytes 15 to 20.
            frameMasked << 15 + i;
            // A write frame holds a second password inside the record it carries. The record
            // begins at byte 21, right after the first password, so its offset 43 becomes 21 + 43
            // = 64.
            writeMasked << 15 + i << 64 + i;
            recordMasked << 43 + i;
        }
        QTest::newRow("restart frame sent") << restart << int(TagUDPSend) << frameMasked;
        QTest::newRow("write frame sent") << write << int(TagUDPSend) << writeMasked;
        // The same frame tagged as received must be masked too, so the rule can't be tied to the
        // sending direction.
        QTest::newRow("own write frame received back") << write << int(TagUDPReceive) << writeMasked;
        QTest::newRow("parameter record received") << record << int(TagUDPReceive) << recordMasked;
        // The last two rows reuse bytes that are masked over UDP; over TCP every byte must stay
        // readable.
        QTest::newRow("record over TCP is not masked") << record << int(TagTCPReceive) << QList<int>();
        QTest::newRow("frame over TCP is not masked") << restart << int(TagTCPSend) << QList<int>();
    }

    void maskedPasswords()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, tag);
        QFETCH(QList<int>, masked);
        const QString line = trafficLogLine(TrafficFrame{Stamp, tag, QStringLiteral("10.66.0.11:1901"), bytes});
        const QStringList t = byteTokens(line);
        // A masked byte still takes one token, so token i is byte i and the length of the frame
        // can be read from the line.
        QCOMPARE(t.size(), bytes.size());
        for (int i = 0; i < bytes.size(); ++i)
            QCOMPARE(t.at(i), masked.contains(i) ? QStringLiteral("**") : hexOf(quint8(bytes[i])));
        // The hexadecimal text alone masks the same bytes.
        QCOMPARE(line.mid(line.size() - trafficHexText(bytes, tag).size()), trafficHexText(bytes, tag));
    }

    // A frame of a megabyte gives one whole line: every byte, in order.
    void hugeFrame()
    {
        QByteArray bytes(1 << 20, '\0');
        // The cycle of 251 does not line up with any power of two, so a chunk lost or doubled in a
        // buffer would shift the values at the end.
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i % 251);
        const QString line = trafficLogLine(TrafficFrame{Stamp, TagTCPReceive, QStringLiteral("10.66.0.11:8899"), bytes});
        const QStringList t = byteTokens(line);
        QCOMPARE(t.size(), bytes.size());
        QCOMPARE(t.first(), QStringLiteral("00"));
        // Byte 250 is the highest value of the cycle, 0xFA. The last byte has index 1048575, which
        // leaves 148 after division by 251, so the line ends in "94".
        QCOMPARE(t.at(250), QStringLiteral("FA"));
        QCOMPARE(t.last(), hexOf(quint8(bytes.at(bytes.size() - 1))));
        QVERIFY(!line.contains(QLatin1Char('\n')));
    }

    // The host is the part before the colon; a peer without a port comes back whole, and an empty
    // one stays empty.
    void peerHost_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("host");
        QTest::newRow("address and port") << QStringLiteral("10.66.0.11:8899") << QStringLiteral("10.66.0.11");
        QTest::newRow("broadcast") << QStringLiteral("255.255.255.255:1901") << QStringLiteral("255.255.255.255");
        QTest::newRow("no port") << QStringLiteral("10.66.0.11") << QStringLiteral("10.66.0.11");
        QTest::newRow("nothing") << QString() << QString();
    }

    void peerHost()
    {
        QFETCH(QString, peer);
        QFETCH(QString, host);
        QCOMPARE(trafficPeerHost(peer), host);
    }

    // The recorder hears every traced frame of the engine, with its peer,
    // while the frames leave exactly as they would without it.
    void recorderTracesTheEngine()
    {
        FakeSocketFactory sockets;
        DeviceEngine engine(sockets);
        int ticks = 0;
        // The recorder takes its time from this clock, which moves one millisecond each time it is
        // asked. Frame i is expected at Stamp plus i, so the clock must be read exactly once per
        // traced frame.
        TrafficRecorder recorder(nullptr, [&ticks] { return Stamp.addMSecs(ticks++); });
        // Attached before anything is opened, so that the first datagram is already heard.
        recorder.attach(engine);
        QList<TrafficFrame> frames;
        connect(&recorder, &TrafficRecorder::recorded, this, [&frames](const TrafficFrame &f) { frames << f; });

        QVERIFY(engine.discovery().open());
        const LogRecord login = LogRecord::withCredentials(QStringLiteral("admin"), QStringLiteral("pw"));
        QVERIFY(engine.config().restart(Bytes6{0xD8, 0xB0, 0x4C, 0, 0, 1}, login));
        sockets.Udp->Inject(QByteArray::fromHex("FF01034B"), QHostAddress(QStringLiteral("10.66.0.12")), ParamPort);
        // The module family's port is not traced.
        sockets.Udp->Inject("HF-A11ASSISTHREAD", QHostAddress(QStringLiteral("10.66.0.13")), 48899);
        // This session uses the first client socket, index 0. Accepting the connection sends the
        // counts request, and the arriving counts make it send the outputs request, which is why
        // its three frames stand together.
        engine.ioSession().open(QStringLiteral("10.66.0.11"), 8899);
        sockets.Tcp.at(0)->AcceptConnection();
        sockets.Tcp.at(0)->Arrive(QByteArray::fromHex("FE040402"));
        // The upload has the second client socket, index 1. No reply is given to it, so its
        // request goes out but none of the four image bytes do.
        QVERIFY(engine.upload().start(QStringLiteral("10.66.0.14"), QByteArray(4, 'x')));
        sockets.Tcp.at(1)->AcceptConnection();

        // Search-port reply, the counts request, the counts, the outputs
        // request that follows them, the upgrade's request.
        QCOMPARE(frames.size(), 6);
        // The restart broadcast comes first, then the frames in the order the steps above caused
        // them.
        const QList<int> tags{TagUDPSend, TagUDPReceive, TagTCPSend, TagTCPReceive, TagTCPSend, TagTCPSend};
        const QStringList peers{QStringLiteral("255.255.255.255:1901"), QStringLiteral("10.66.0.12:1901"),
                                QStringLiteral("10.66.0.11:8899"), QStringLiteral("10.66.0.11:8899"),
                                QStringLiteral("10.66.0.11:8899"), QStringLiteral("10.66.0.14:1902")};
        for (int i = 0; i < frames.size(); ++i) {
            QCOMPARE(frames.at(i).tag, tags.at(i));
            QCOMPARE(frames.at(i).peer, peers.at(i));
            QCOMPARE(frames.at(i).time, Stamp.addMSecs(i));
        }
        // Tracing must not add a datagram: the restart is the only one on the wire.
        QCOMPARE(sockets.Udp->Sent.size(), 1);
        QCOMPARE(frames.at(0).bytes, sockets.Udp->Sent.at(0).Bytes);
        // The password leaves unmasked, and the traced frame holds the same raw bytes. Masking
        // belongs to the text of the line, so a frame must go through the line formatter before it
        // is shown.
        QCOMPARE(sockets.Udp->Sent.at(0).Bytes,
                 buildParamFrame(UdpCmdRestart, Bytes6{0xD8, 0xB0, 0x4C, 0, 0, 1}, buf6("admin"), buf6("pw")));
        QCOMPARE(frames.at(1).bytes, QByteArray::fromHex("FF01034B"));
        QCOMPARE(sockets.Tcp.at(0)->Sent.size(), 2);
        QCOMPARE(frames.at(2).bytes, sockets.Tcp.at(0)->Sent.at(0));
        QCOMPARE(frames.at(3).bytes, QByteArray::fromHex("FE040402"));
        QCOMPARE(frames.at(4).bytes, sockets.Tcp.at(0)->Sent.at(1));
        // With value(0) a missing request becomes an empty array and a failed comparison, where
        // at(0) would stop the whole test program.
        QCOMPARE(frames.at(5).bytes, sockets.Tcp.at(1)->Sent.value(0));
    }

    // One line a frame, on disk as soon as it is written; a new file is
    // the owner's only.
    void fileAppendsLineByLine()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("traffic.log"));
        TrafficLogFile file;
        QString error;
        QVERIFY2(file.open(path, &error), qPrintable(error));
        // Read and write for the owner alone. Qt reports the owner's rights a second time as the
        // current user's, hence four flags for two permissions.
        QCOMPARE(QFile::permissions(path),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        const TrafficFrame first{Stamp, TagUDPSend, QStringLiteral("255.255.255.255:1901"), QByteArray::fromHex("FF010102")};
        file.write(first);
        // The file is still open in the log while it is read here through another handle, so a
        // line left in a buffer would be missing.
        QCOMPARE(readAll(path), trafficLogLine(first).toUtf8() + '\n');
        const TrafficFrame second{Stamp.addSecs(1), TagTCPReceive, QStringLiteral("10.66.0.11:8899"), QByteArray(3, 'A')};
        file.write(second);
        QCOMPARE(readAll(path), (trafficLogLine(first) + QLatin1Char('\n') + trafficLogLine(second) + QLatin1Char('\n')).toUtf8());
        QVERIFY(file.ok());

        // A second run goes on after the lines there are.
        TrafficLogFile again;
        // Opening must append: a truncated file would hold one line here instead of 2 + 1 = 3.
        QVERIFY(again.open(path, &error));
        again.write(first);
        QCOMPARE(readAll(path).count('\n'), 3);
        QVERIFY(readAll(path).endsWith(trafficLogLine(first).toUtf8() + '\n'));
    }

    // Each row is a path that can't be opened, with a part of the message expected. The last two
    // reasons are the system's own error texts, so they hold on Unix-like systems with English
    // messages.
    void fileRefusedWithReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("it is a folder");
        QTest::newRow("in a missing folder") << QStringLiteral("missing/traffic.log")
                                             << QStringLiteral("No such file or directory");
        QTest::newRow("under a file") << QStringLiteral("plain/traffic.log") << QStringLiteral("Not a directory");
    }

    void fileRefusedWithReason()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        // An ordinary file, so that "plain/traffic.log" runs through something that is not a
        // folder.
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QString path = dir.filePath(name);
        TrafficLogFile file;
        QString error;
        QVERIFY(!file.open(path, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(!file.isOpen());
        // Writing to a file never opened is nothing, not a crash.
        file.write(TrafficFrame{Stamp, TagTCPSend, QString(), QByteArray(1, 'x')});
        // A refused open must not have created the missing parent folder on the way.
        QVERIFY(!QFileInfo(dir.filePath(QStringLiteral("missing"))).exists());
    }
};

// Starts a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestTrafficLog)
#include "tst_trafficlog.moc"
