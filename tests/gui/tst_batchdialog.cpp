// The main window's "Apply settings..." over three selected tiles, through
// the fake UDP endpoint: the dialog writes device after device and its
// result list fills as the devices answer.

#include "FakeServices.h"
#include "TestFrames.h"

#include "mainwindow/MainWindow.h"
#include "session/ProgramSettings.h"
#include "session/ProgramTexts.h"
#include "windows/BatchSettingsDialog.h"

#include <QComboBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QString Dev3 = QStringLiteral("10.66.0.13");
const TBuf6 Mac3{0xD8, 0xB0, 0x4C, 0, 0, 3};
const QByteArray AckReply = QByteArray::fromHex("ff01054b");
const QByteArray PasswordReply = QByteArray::fromHex("ff010350");

QByteArray deviceRecord(const TBuf6 &mac, const QString &name)
{
    TUDP_Dev_Param_Recd r;
    r.ucFlags = TUDP_Dev_Param_Recd::StaticIPFlag;
    r.usLocationURLPort = StrToBuf2(QStringLiteral("1900"));
    r.usHTTPServerPort = StrToBuf2(QStringLiteral("80"));
    r.ulGatewayIP = StrToIPRev(QStringLiteral("10.66.0.1"));
    r.ulSubnetMask = StrToIPRev(QStringLiteral("255.255.255.0"));
    StrToFixedBuf(r.ucModName, name);
    r.ucUserMAC = mac;
    return r.toBytes();
}

QStringList column(const QTreeWidget *tree, int col)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(col);
    return out;
}

} // namespace

class TestBatchDialog : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;
    std::unique_ptr<FakeServices> FServices;
    std::unique_ptr<MainWindow> FMain;

    FakeUdpEndpoint &udp() { return *FServices->Udp; }

    void addDevice(const QString &name, const QString &address, const TBuf6 &mac)
    {
        DeviceRecord r = FMain->Devices->newRecord();
        r.name = name;
        r.address = address;
        r.mac = mac;
        FMain->Devices->add(r);
    }

    void answer(const QByteArray &bytes, const QString &peer)
    {
        udp().Inject(bytes, QHostAddress(peer), ParamPort);
    }

    TParamFrame lastFrame()
    {
        TParamFrame f;
        if (udp().Sent.isEmpty() || ParseParamFrame(udp().Sent.last().Bytes, &f) != TParamFrameCheck::Ok)
            return TParamFrame{};
        return f;
    }

    BatchSettingsDialog *openDialog()
    {
        FMain->IOTDev->FocusTile(0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        if (!FMain->mi_BatchSettings->isEnabled())
            return nullptr;
        FMain->mi_BatchSettings->trigger();
        return FMain->findChild<BatchSettingsDialog *>(QStringLiteral("frm_BatchSettings"));
    }

private slots:
    void initTestCase()
    {
        InstallFontSubstitutes();
        QVERIFY(FDir.isValid());
    }

    void init()
    {
        QFile::remove(FDir.filePath(QStringLiteral("program.ini")));
        OpenTestSettings(FDir.path());
        FServices = std::make_unique<FakeServices>();
        FMain = std::make_unique<MainWindow>(*FServices);
        FMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
        addDevice(QStringLiteral("Hall"), Dev1, Mac1);
        addDevice(QStringLiteral("Barn"), Dev2, Mac2);
        addDevice(QStringLiteral("Cellar"), Dev3, Mac3);
        udp().Sent.clear();
    }

    void cleanup()
    {
        FMain.reset();
        FServices.reset();
        CloseTestSettings();
    }

    void entryFollowsTheSelection()
    {
        const QList<QAction *> actions = FMain->N3->actions();
        QVERIFY(actions.indexOf(FMain->mi_BatchSettings) > actions.indexOf(FMain->N4));
        QVERIFY(actions.indexOf(FMain->mi_BatchSettings) < actions.indexOf(FMain->N5));
        QCOMPARE(FMain->mi_BatchSettings->text(), QStringLiteral("&Apply settings..."));
        QVERIFY(!FMain->mi_BatchSettings->isEnabled());
        FMain->IOTDev->FocusTile(1);
        QVERIFY(FMain->mi_BatchSettings->isEnabled());
        // A device before the selected one goes: the selection moves up
        // with its tile.
        FMain->IOTDev->FocusTile(2);
        FMain->Devices->remove(0);
        QVERIFY(FMain->mi_BatchSettings->isEnabled());
        QCOMPARE(FMain->IOTDev->SelectedIds(), QList<quint64>{FMain->Devices->at(1).id});
        FMain->IOTDev->FocusTile(1);
        FMain->Devices->remove(1);
        QVERIFY(!FMain->mi_BatchSettings->isEnabled());
        QTest::mouseClick(FMain->IOTDev->FGet(0)->TagWidget(TKivo_IOTDev::TagBack), Qt::LeftButton,
                          Qt::ControlModifier, QPoint(2, 2));
        QVERIFY(FMain->mi_BatchSettings->isEnabled());
        FMain->Devices->clear();
        QVERIFY(!FMain->mi_BatchSettings->isEnabled());
    }

    // Three selected, gateway and mask given; the second device has another
    // password.
    void threeDevicesGatewayAndMask()
    {
        BatchSettingsDialog *dialog = openDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Apply settings to 3 device(s)"));
        QCOMPARE(column(dialog->tv_BatchResults, BatchSettingsDialog::ColName),
                 (QStringList{QStringLiteral("Hall"), QStringLiteral("Barn"), QStringLiteral("Cellar")}));
        QCOMPARE(column(dialog->tv_BatchResults, BatchSettingsDialog::ColMAC),
                 (QStringList{QStringLiteral("D8 B0 4C 00 00 01"), QStringLiteral("D8 B0 4C 00 00 02"),
                              QStringLiteral("D8 B0 4C 00 00 03")}));
        QCOMPARE(column(dialog->tv_BatchResults, BatchSettingsDialog::ColAddress), (QStringList{Dev1, Dev2, Dev3}));
        QCOMPARE(dialog->edt_BatchGateway->placeholderText(), QStringLiteral("empty = unchanged"));
        QCOMPARE(udp().Sent.size(), 0);

        QTest::keyClicks(dialog->edt_BatchGateway, QStringLiteral("10.66.0.254"));
        QTest::keyClicks(dialog->edt_BatchMask, QStringLiteral("255.255.0.0"));
        QTest::mouseClick(dialog->btn_BatchStart, Qt::LeftButton);
        QVERIFY(!dialog->btn_BatchStart->isEnabled());
        QVERIFY(dialog->btn_BatchStop->isEnabled());
        QCOMPARE(lastFrame().command, quint8(UdpCmdReadParam));
        QCOMPARE(lastFrame().mac, Mac1);
        QCOMPARE(column(dialog->tv_BatchResults, BatchSettingsDialog::ColResult),
                 (QStringList{QStringLiteral("writing..."), QStringLiteral("waiting"), QStringLiteral("waiting")}));

        answer(deviceRecord(Mac1, QStringLiteral("Hall")), Dev1);
        QCOMPARE(lastFrame().command, quint8(UdpCmdWriteParam));
        TUDP_Dev_Param_Recd written = *TUDP_Dev_Param_Recd::fromBytes(deviceRecord(Mac1, QStringLiteral("Hall")));
        QByteArray block = written.toBytes();
        block.replace(0, TUDP_Dev_Param_Recd::WritePrefixSize, lastFrame().payload);
        written = *TUDP_Dev_Param_Recd::fromBytes(block);
        QCOMPARE(IPToStrRev(written.ulGatewayIP), QStringLiteral("10.66.0.254"));
        QCOMPARE(IPToStrRev(written.ulSubnetMask), QStringLiteral("255.255.0.0"));
        QCOMPARE(written.httpPort(), quint16(80));
        answer(AckReply, Dev1);
        QCOMPARE(lastFrame().mac, Mac2);
        answer(PasswordReply, Dev2);
        QCOMPARE(lastFrame().mac, Mac3);
        answer(deviceRecord(Mac3, QStringLiteral("Cellar")), Dev3);
        answer(AckReply, Dev3);

        QCOMPARE(column(dialog->tv_BatchResults, BatchSettingsDialog::ColResult),
                 (QStringList{QStringLiteral("written"), QStringLiteral("refused: user name or password wrong"),
                              QStringLiteral("written")}));
        QCOMPARE(dialog->lbl_BatchInfo->text(), QStringLiteral("Done: 2 written, 1 not written."));
        QCOMPARE(FMain->StateText(0), QStringLiteral(" Done: 2 written, 1 not written."));
        QVERIFY(dialog->btn_BatchStart->isEnabled());
        QVERIFY(!dialog->btn_BatchStop->isEnabled());
        // The list holds what the two devices took.
        QCOMPARE(IPToStrRev(FMain->Devices->at(0).parameters->ulGatewayIP), QStringLiteral("10.66.0.254"));
        QCOMPARE(IPToStrRev(FMain->Devices->at(2).parameters->ulSubnetMask), QStringLiteral("255.255.0.0"));
        QVERIFY(!FMain->Devices->at(1).parameters);
        QCOMPARE(udp().Sent.size(), 5);
    }

    // Nothing to do, or a field of the wrong form: the dialog says so and
    // sends nothing.
    void refusedBeforeAnyFrame_data()
    {
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QString>("http");
        QTest::addColumn<QString>("info");
        QTest::newRow("nothing filled in") << "" << "" << "Fill in at least one field.";
        QTest::newRow("gateway not an address") << "10.66.0" << "" << "Gateway is not in the right form.";
        QTest::newRow("port out of range") << "" << "70000" << "HTTP Port is not in the right form.";
    }

    void refusedBeforeAnyFrame()
    {
        QFETCH(QString, gateway);
        QFETCH(QString, http);
        QFETCH(QString, info);
        BatchSettingsDialog *dialog = openDialog();
        QVERIFY(dialog);
        dialog->edt_BatchGateway->setText(gateway);
        dialog->edt_BatchHttp->setText(http);
        QTest::mouseClick(dialog->btn_BatchStart, Qt::LeftButton);
        QCOMPARE(dialog->lbl_BatchInfo->text(), info);
        QCOMPARE(udp().Sent.size(), 0);
        QVERIFY(!dialog->Run().isRunning());
        QVERIFY(dialog->btn_BatchStart->isEnabled());
    }

    // Stop ends the batch after the device in hand; closing while it runs
    // waits for that device too.
    void stopAndClose()
    {
        BatchSettingsDialog *dialog = openDialog();
        QVERIFY(dialog);
        dialog->cbb_BatchIPType->setCurrentIndex(BatchSettingsDialog::IPTypeDHCP);
        QTest::mouseClick(dialog->btn_BatchStart, Qt::LeftButton);
        QTest::mouseClick(dialog->btn_BatchStop, Qt::LeftButton);
        QCOMPARE(udp().Sent.size(), 1);
        answer(deviceRecord(Mac1, QStringLiteral("Hall")), Dev1);
        answer(AckReply, Dev1);
        QCOMPARE(column(dialog->tv_BatchResults, BatchSettingsDialog::ColResult),
                 (QStringList{QStringLiteral("written"), QStringLiteral("cancelled"), QStringLiteral("cancelled")}));
        QCOMPARE(udp().Sent.size(), 2);
        QVERIFY(FMain->Devices->at(0).parameters);
        QCOMPARE(FMain->Devices->at(0).parameters->ucFlags & TUDP_Dev_Param_Recd::StaticIPFlag, 0);

        QTest::mouseClick(dialog->btn_BatchStart, Qt::LeftButton);
        dialog->btn_BatchClose->click();
        QVERIFY(dialog->isVisible());
        FMain->UdpLink->replyTimedOut();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(udp().Sent.size(), 3);
    }

    // Every control is named for tests and for a screen reader, and Tab
    // walks fields, buttons and results in that order.
    void namedAndKeyboardUsable()
    {
        BatchSettingsDialog *dialog = openDialog();
        QVERIFY(dialog);
        const QList<QWidget *> order{dialog->cbb_BatchIPType, dialog->edt_BatchGateway, dialog->edt_BatchMask,
                                     dialog->edt_BatchHttp,   dialog->edt_BatchUPNP,    dialog->edt_BatchDevType,
                                     dialog->btn_BatchStart,  dialog->btn_BatchStop,    dialog->btn_BatchClose,
                                     dialog->tv_BatchResults};
        const QStringList names{QStringLiteral("IP Type"),       QStringLiteral("Gateway"), QStringLiteral("SubnetMask"),
                                QStringLiteral("HTTP Port"),     QStringLiteral("UPNP Port"),
                                QStringLiteral("Device ID Type"), QStringLiteral("Start"), QStringLiteral("Stop"),
                                QStringLiteral("Close"),         QStringLiteral("result per device")};
        for (int i = 0; i < order.size(); ++i) {
            QVERIFY2(!order.at(i)->objectName().isEmpty(), qPrintable(QString::number(i)));
            QCOMPARE(order.at(i)->accessibleName(), names.at(i));
        }
        QCOMPARE(dialog->edt_BatchMask->accessibleDescription(), QStringLiteral("empty = unchanged"));
        QApplication::setActiveWindow(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        dialog->cbb_BatchIPType->setFocus(Qt::TabFocusReason);
        QList<QWidget *> walked{QApplication::focusWidget()};
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget();
        }
        // Stop is disabled before a start: Tab passes it by.
        QList<QWidget *> expected = order;
        expected.removeOne(dialog->btn_BatchStop);
        walked.removeLast();
        QCOMPARE(walked, expected);
    }
};

QTEST_MAIN(TestBatchDialog)
#include "tst_batchdialog.moc"
