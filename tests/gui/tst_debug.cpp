// Lines of the traffic debug window: prefixes, hexadecimal text, passwords
// masked in UDP frames and parameter records, nothing while hidden.

#include "protocol/udpframes.h"
#include "protocol/untDevParam.h"
#include "widgets/untControls.h"
#include "windows/TrafficWindow.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QtTest>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

TBuf6 buf6(const char *text)
{
    TBuf6 b{};
    const QByteArray bytes = QByteArray(text).leftJustified(6, '\0');
    for (int i = 0; i < 6; ++i)
        b[i] = quint8(bytes[i]);
    return b;
}

// The line's byte tokens after the prefix.
QStringList tokens(const QString &line, const QString &prefix)
{
    if (!line.startsWith(prefix))
        return {QStringLiteral("<missing prefix>")};
    return line.mid(prefix.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

class TestDebug : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TrafficWindow> FWindow;

    QStringList lines() const
    {
        const QString text = FWindow->mmo1->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }

private slots:
    void initTestCase() { InstallFontSubstitutes(); }

    void init()
    {
        FWindow = std::make_unique<TrafficWindow>();
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    }

    void cleanup() { FWindow.reset(); }

    void plainLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("line");
        QTest::newRow("TCP sent") << hex("FF0102") << 1 << QStringLiteral("TCP发送：FF 01 02 ");
        QTest::newRow("TCP received") << hex("8201FF") << 2 << QStringLiteral("TCP接收：82 01 FF ");
        QTest::newRow("UDP search frame") << hex("FF010102") << 3 << QStringLiteral("UDP发送：FF 01 01 02 ");
        QTest::newRow("UDP status reply") << hex("FF01034B") << 4 << QStringLiteral("UDP接收：FF 01 03 4B ");
        QTest::newRow("unknown tag") << hex("0A0b") << 7 << QStringLiteral("0A 0B ");
        QTest::newRow("empty buffer") << QByteArray() << 1 << QStringLiteral("TCP发送：");
    }

    void plainLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, tag);
        QFETCH(QString, line);
        FWindow->AddTraffic(bytes, tag);
        QCOMPARE(lines(), QStringList{line});
    }

    // A device streaming garbage cannot make the log grow without end: the
    // oldest lines go, the newest stays whole.
    void logKeepsItsBudget()
    {
        for (int i = 0; i < TrafficWindow::MaxLogLines + 10; ++i)
            FWindow->AddTraffic(QByteArray::number(i), 4);
        QCOMPARE(FWindow->mmo1->blockCount(), TrafficWindow::MaxLogLines);
        QVERIFY(lines().last().startsWith(QStringLiteral("UDP接收：")));
        FWindow->btn1Click();

        const QByteArray chunk(64 * 1024, char(0xA5)); // 3 characters a byte in the log
        const int chunks = 3 * TrafficWindow::MaxLogCharacters / (3 * chunk.size()) + 3;
        for (int i = 0; i < chunks; ++i)
            FWindow->AddTraffic(QByteArray(1, char(i)) + chunk, 2);
        const QTextDocument *doc = FWindow->mmo1->document();
        QVERIFY2(doc->characterCount() <= TrafficWindow::MaxLogCharacters + 3 * (chunk.size() + 1) + 16,
                 qPrintable(QString::number(doc->characterCount())));
        const QStringList kept = lines();
        QVERIFY(kept.size() < chunks);
        QVERIFY(kept.size() >= 2);
        QVERIFY(kept.last().startsWith(QStringLiteral("TCP接收：%1 A5").arg(chunks - 1, 2, 16, QLatin1Char('0')).toUpper()));
        for (const QString &line : kept)
            QCOMPARE(line.size(), int(QStringLiteral("TCP接收：").size() + 3 * (chunk.size() + 1)));
    }

    void restartFrameHidesPassword()
    {
        // Restart for D8 B0 4C 00 00 01 as user "admin" with password "tesvo".
        const QByteArray frame = BuildParamFrame(UdpCmdRestart, TBuf6{0xD8, 0xB0, 0x4C, 0x00, 0x00, 0x01},
                                                 buf6("admin"), buf6("tesvo"));
        FWindow->AddTraffic(frame, 3);
        QCOMPARE(lines(), QStringList{QStringLiteral(
                              "UDP发送：FF 13 02 D8 B0 4C 00 00 01 61 64 6D 69 6E 00 ** ** ** ** ** ** 24 ")});
        // The same bytes over TCP are not a configuration frame.
        FWindow->AddTraffic(frame, 1);
        QVERIFY(lines().at(1).contains(QStringLiteral("74 65 73 76 6F 00")));
    }

    void maskedPasswords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QList<int>>("masked");
        QByteArray record(TUDP_Dev_Param_Recd::Size, '\0');
        for (int i = 0; i < record.size(); ++i)
            record[i] = char(i * 7 + 1);
        QByteArray prefix = record.left(TUDP_Dev_Param_Recd::WritePrefixSize);
        const QByteArray write = BuildParamFrame(UdpCmdWriteParam, TBuf6{1, 2, 3, 4, 5, 6}, buf6("admin"),
                                                 buf6("pw"), prefix);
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
        FWindow->AddTraffic(bytes, tag);
        const QString prefixes[] = {QString(), QStringLiteral("TCP发送："), QStringLiteral("TCP接收："),
                                    QStringLiteral("UDP发送："), QStringLiteral("UDP接收：")};
        const QStringList t = tokens(lines().value(0), prefixes[tag]);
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
        FWindow->AddTraffic(hex("FF0102"), 1);
        FWindow->show();
        QVERIFY(lines().isEmpty());
        FWindow->AddTraffic(QByteArray(1, char(0x7E)), 1);
        QCOMPARE(lines(), QStringList{QStringLiteral("TCP发送：7E ")});
        QTest::mouseClick(FWindow->btn1, Qt::LeftButton);
        QVERIFY(lines().isEmpty());
        QCOMPARE(FWindow->windowTitle(), QStringLiteral("调试窗口"));
    }
};

QTEST_MAIN(TestDebug)
#include "tst_debug.moc"
