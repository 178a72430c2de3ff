// Basic settings applied to three devices at once, end to end inside the
// test LAN's txhost: the real main window (offscreen) and its UDP endpoint
// against the simulators that e2e_devices.sh starts for "batch":
//   10.66.0.11  Batch1
//   10.66.0.12  Batch2, password "pump42" (not the default)
//   10.66.0.13  Batch3
// All three are selected, gateway and mask given: two are written, one
// refuses the password. The devices are read again afterwards to see what
// they hold. Every wait is bounded.

#include "BatchSettingsDialogControls.h"
#include "DeviceSideControls.h"
#include "E2EWindow.h"

#include "protocol/udpframes.h"
#include "session/ProgramTexts.h"
#include "windows/BatchSettingsDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QString Ip1 = QStringLiteral("10.66.0.11");
const QString Ip2 = QStringLiteral("10.66.0.12");
const QString Ip3 = QStringLiteral("10.66.0.13");
const QByteArray Mac1 = QByteArray::fromHex("D8B04C000061");
const QByteArray Mac2 = QByteArray::fromHex("D8B04C000062");
const QByteArray Mac3 = QByteArray::fromHex("D8B04C000063");

constexpr int SearchWaitMs = 15000; // 2000 ms window, 200 ms a read, and room
constexpr int BatchWaitMs = 15000;  // three devices, two frames each, no waits

const QString NewGateway = QStringLiteral("10.66.0.254");
const QString NewMask = QStringLiteral("255.255.0.0");

QStringList column(const QTreeWidget *tree, int col)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(col);
    return out;
}

// Gateway and mask of a parameter record as "gateway/mask".
QString gatewayAndMask(const DeviceParamRecord &r)
{
    return ipToStrRev(r.ulGatewayIP) + QLatin1Char('/') + ipToStrRev(r.ulSubnetMask);
}

} // namespace

class TestE2EBatch : public E2EWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        openServices("e2e_devices.sh");
        if (QTest::currentTestFailed())
            return;
        showMainWindow();
    }

    void cleanupTestCase() { closeServices(); }

    void twoWrittenOneRefused()
    {
        QTest::mouseClick(searchButton(m_main.get()), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(searchButton(m_main.get())->isEnabled(), SearchWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(list().count(), 3, SearchWaitMs);
        // The device with its own password is listed from its refusal.
        QTRY_VERIFY_WITH_TIMEOUT(tileAt(Ip2) && int(tileAt(Ip2)->linkState()) == 3, SearchWaitMs);
        QVERIFY(tileAt(Ip1)->parameters());
        QVERIFY(tileAt(Ip3)->parameters());
        QCOMPARE(gatewayAndMask(*tileAt(Ip1)->parameters()), QStringLiteral("10.66.0.1/255.255.255.0"));

        // All three selected from the keyboard, the entry of the device menu.
        list().focusTile(0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(list().selectedIds().size(), 3);
        QVERIFY(batchSettingsAction(m_main.get())->isEnabled());
        batchSettingsAction(m_main.get())->trigger();
        auto *dialog = m_main->findChild<BatchSettingsDialog *>(QStringLiteral("frm_BatchSettings"));
        QVERIFY(dialog);
        QTest::keyClicks(gatewayEdit(*dialog), NewGateway);
        QTest::keyClicks(maskEdit(*dialog), NewMask);
        QTest::mouseClick(startButton(*dialog), Qt::LeftButton);
        QVERIFY(dialog->run().isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->run().isRunning(), BatchWaitMs);

        QStringList addresses = column(resultsView(*dialog), BatchSettingsDialog::ColAddress);
        QStringList results = column(resultsView(*dialog), BatchSettingsDialog::ColResult);
        QCOMPARE(addresses.size(), 3);
        QCOMPARE(results.at(addresses.indexOf(Ip1)), langText("lang_Hint_BatchWritten"));
        QCOMPARE(results.at(addresses.indexOf(Ip2)), langText("lang_Hint_BatchPassword"));
        QCOMPARE(results.at(addresses.indexOf(Ip3)), langText("lang_Hint_BatchWritten"));
        QCOMPARE(infoLabel(*dialog)->text(), langText("lang_Hint_BatchSummary").arg(2).arg(1));
        closeButton(*dialog)->click();

        // What the simulators saw: a write for their MAC, acted on and
        // acknowledged, on the first and third; none on the second.
        const auto writeFor = [](const QByteArray &mac) {
            return [mac](const TTraceLine &l) { return IsParamFrameFor(l, UdpCmdWriteParam, mac); };
        };
        for (const auto &[n, mac] : {std::pair{1, Mac1}, std::pair{3, Mac3}}) {
            const QList<TTraceLine> lines = trace(n);
            const int in = FindLine(lines, writeFor(mac));
            QVERIFY2(in >= 0, qPrintable(QString::number(n)));
            QVERIFY2(lines.at(in).meaning.contains(QLatin1String("write parameters")), qPrintable(lines.at(in).meaning));
            QVERIFY2(!lines.at(in).meaning.contains(QLatin1String("ignored")), qPrintable(lines.at(in).meaning));
            const int out = FindLine(
                lines, [](const TTraceLine &l) { return l.transport == QLatin1String("udp") && l.dir == QLatin1String("out"); },
                in + 1);
            QVERIFY(out > in);
            QCOMPARE(lines.at(out).hex.join(QLatin1Char(' ')), QStringLiteral("FF 01 05 4B"));
        }
        QCOMPARE(FindLine(trace(2), writeFor(Mac2)), -1);
        const QList<TTraceLine> second = trace(2);
        QVERIFY(FindLine(second, [](const TTraceLine &l) {
                    return l.transport == QLatin1String("udp") && l.dir == QLatin1String("out")
                        && l.hex.join(QLatin1Char(' ')) == QLatin1String("FF 01 03 50");
                }) >= 0);

        // The devices read again: the two hold the new gateway and mask, the
        // third (read with its own password) what it had.
        m_main->engine().devices().update(m_main->engine().devices().indexOfAddress(Ip2), [](DeviceRecord &r) {
            r.login = LogRecord::withCredentials(QStringLiteral("admin"), QStringLiteral("pump42"));
        });
        QMap<QString, QString> held;
        connect(&m_main->engine().discovery(), &Discovery::recordReceived, this,
                [&held](const QString &peer, const DeviceParamRecord &r) { held[peer] = gatewayAndMask(r); });
        for (const QString &ip : {Ip1, Ip2, Ip3}) {
            const DeviceRecord &d = m_main->engine().devices().at(m_main->engine().devices().indexOfAddress(ip));
            QVERIFY(m_main->engine().config().readParameters(d.macOrZero(), d.login));
            QTRY_VERIFY_WITH_TIMEOUT(held.contains(ip), 5000);
        }
        QCOMPARE(held.value(Ip1), NewGateway + QLatin1Char('/') + NewMask);
        QCOMPARE(held.value(Ip3), NewGateway + QLatin1Char('/') + NewMask);
        QCOMPARE(held.value(Ip2), QStringLiteral("10.66.0.1/255.255.255.0"));
    }
};

QTEST_MAIN(TestE2EBatch)
#include "tst_e2e_batch.moc"
