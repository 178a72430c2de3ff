// The device list end to end, inside the test LAN's txhost: the real main
// window (offscreen) with the platform's own UDP endpoint and client socket,
// against the simulators e2e_devices.sh starts:
//   10.66.0.11  Bench1, 4/4/2, ID 101, HTTP port 8080
//   10.66.0.12  Bench2, 6/3/1, ID 102
//   10.66.0.13  Bench3, 8/8/2, ID 103, ID type 12, password "s3cret" (not the
//               default)
//   10.66.0.14  module "Lamp7" of the other family
// Searches run on the real timers; every wait is bounded.

#include "DeviceSideControls.h"
#include "E2EWindow.h"
#include "SettingsBandControls.h"

#include "devices/DeviceListView.h"
#include "session/ProgramTexts.h"
#include "protocol/udpframes.h"
#include "mainwindow/MainWindow.h"
#include "widgets/Controls.h"
#include "TestSettings.h"
#include "windows/LoginDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

namespace {

struct TSimDev
{
    const char *ip;
    const char *name;
    QByteArray mac;
    const char *counts;
    const char *id;
    const char *trace;
};

const TSimDev Sim1{"10.66.0.11", "Bench1", QByteArray::fromHex("D8B04C000021"), "4 / 4 / 2", "101", "sim1.jsonl"};
const TSimDev Sim2{"10.66.0.12", "Bench2", QByteArray::fromHex("D8B04C000022"), "6 / 3 / 1", "102", "sim2.jsonl"};
const TSimDev Sim3{"10.66.0.13", "Bench3", QByteArray::fromHex("D8B04C000023"), "8 / 8 / 2", "103", "sim3.jsonl"};
const QString ModuleIP = QStringLiteral("10.66.0.14");
const QByteArray ModuleMAC = QByteArray::fromHex("ACCF23000024");

constexpr int SearchWaitMs = 15000; // 2000 ms window, 200 ms a read, and room
constexpr int ReplyWaitMs = 5000;

QString macText(const QByteArray &mac)
{
    // Each byte as two upper-case digits followed by one blank.
    QString s;
    for (char c : mac)
        s += QStringLiteral("%1 ").arg(quint8(c), 2, 16, QLatin1Char('0')).toUpper();
    return s;
}

QString shown(const char *key)
{
    // The status line puts one blank before every text.
    return QLatin1Char(' ') + langText(QString::fromLatin1(key));
}

} // namespace

class TestE2EDevices : public E2EWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void searchShowsControllersAndModule();
    void passwordTileReadAfterLogin();
    void unchangedWriteKeepsDeviceSettings();
    void restartLinkReachesItsDevice();
    void basicSettingsWriteRenamesDevice();
    void remoteDeviceAndDelete();
    void listSurvivesRestart();

private:
    QList<TTraceLine> trace(const TSimDev &d) const { return ReadTrace(m_dir + QLatin1Char('/') + d.trace); }
    void createMain();
    // Presses the search button and waits until the read loop has ended and
    // Tiles tiles are there; panel 1 is checked against the tiles that the
    // last record or module reply left.
    void search(int Tiles);
    void clickTile(int index, DeviceTile::Action action);
    // The configuration frame with Command for Dev reached it, was acted on
    // (not taken for another device) and got the acknowledgement; every other
    // controller saw the same broadcast and left it.
    void checkParamFrameReached(const TSimDev &Dev, quint8 Command);
    // Runs Action while a timer answers the modal windows it opens with Answer.
    void answeringModals(const std::function<void()> &Action, const std::function<void(QWidget *)> &Answer);

    QString m_loginUser;
    QString m_loginPassword;
    int m_loginPrompts = 0;
    int m_countAtLastListChange = -1;
};

void TestE2EDevices::initTestCase()
{
    openServices("e2e_devices.sh");
    if (QTest::currentTestFailed())
        return;
    createMain();
    QVERIFY(m_main->engine().udpLink().isOpen());
}

void TestE2EDevices::cleanupTestCase()
{
    closeServices();
}

void TestE2EDevices::createMain()
{
    m_main = std::make_unique<MainWindow>(testSession(), *m_services);
    m_main->setLoginPrompt([this] {
        ++m_loginPrompts;
        return std::optional<LoginAnswer>(LoginAnswer{m_loginUser, m_loginPassword});
    });
    // Showing the window opens the UDP endpoint, as at a real start.
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    // Runs after the window's own handler: the tile count that a record or a
    // module reply leaves is what panel 1 must show.
    connect(&m_main->engine().udpLink(), &DeviceUdpLink::controllerDatagram, this, [this](const QByteArray &bytes) {
        if (bytes.size() == 287)
            m_countAtLastListChange = m_main->deviceSide()->list()->count();
    });
    connect(&m_main->engine().udpLink(), &DeviceUdpLink::moduleDatagram, this,
            [this] { m_countAtLastListChange = m_main->deviceSide()->list()->count(); });
}

void TestE2EDevices::search(int Tiles)
{
    m_countAtLastListChange = -1;
    QVERIFY(searchButton(m_main.get())->isEnabled());
    QTest::mouseClick(searchButton(m_main.get()), Qt::LeftButton);
    QVERIFY(!searchButton(m_main.get())->isEnabled());
    QCOMPARE(status(), shown("lang_Hint_Searching"));
    QTRY_VERIFY_WITH_TIMEOUT(searchButton(m_main.get())->isEnabled(), SearchWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(list().count(), Tiles, ReplyWaitMs);
    // The three controllers announced themselves once.
    QCOMPARE(m_main->engine().discovery().announcements().size(), 3);
    // Panel 1 counts the tiles after every record and module reply. The
    // password tile comes from a status reply, which leaves the count as it
    // was: when that reply came last, the panel shows one less.
    QVERIFY2(m_countAtLastListChange == Tiles || m_countAtLastListChange == Tiles - 1,
             qPrintable(QString::number(m_countAtLastListChange)));
    QCOMPARE(m_main->stateText(1), shown("lang_Hint_DevNum") + QString::number(m_countAtLastListChange));
}

void TestE2EDevices::clickTile(int index, DeviceTile::Action action)
{
    DeviceTile *tile = list().tileAt(index);
    QVERIFY(tile);
    QTest::mouseClick(tile->actionWidget(action), Qt::LeftButton);
}

void TestE2EDevices::checkParamFrameReached(const TSimDev &Dev, quint8 Command)
{
    const auto isOurs = [&](const TTraceLine &l) { return IsParamFrameFor(l, Command, Dev.mac); };
    // The device's reply: FF 01, the command, 4B.
    const QString ack = HexTokens(QByteArray::fromHex("FF01") + char(Command) + char(UdpStatusAck));
    int in = -1;
    QTRY_VERIFY_WITH_TIMEOUT((in = FindLine(trace(Dev), isOurs)) >= 0, ReplyWaitMs);
    const QList<TTraceLine> lines = trace(Dev);
    QVERIFY2(!lines.at(in).meaning.contains(QLatin1String("ignored")), qPrintable(lines.at(in).meaning));
    const int out = FindLine(
        lines, [&](const TTraceLine &l) { return l.transport == QLatin1String("udp") && l.dir == QLatin1String("out"); },
        in + 1);
    QVERIFY(out > in);
    QCOMPARE(lines.at(out).hex.join(QLatin1Char(' ')), ack);
    for (const TSimDev *other : {&Sim1, &Sim2, &Sim3}) {
        if (other == &Dev)
            continue;
        QTRY_VERIFY_WITH_TIMEOUT(FindLine(trace(*other), isOurs) >= 0, ReplyWaitMs);
        const QList<TTraceLine> seen = trace(*other);
        QVERIFY2(seen.at(FindLine(seen, isOurs)).meaning.contains(QLatin1String("another device")),
                 qPrintable(seen.at(FindLine(seen, isOurs)).meaning));
    }
}

void TestE2EDevices::searchShowsControllersAndModule()
{
    search(4);

    for (const TSimDev *d : {&Sim1, &Sim2}) {
        DeviceTile *tile = tileAt(QString::fromLatin1(d->ip));
        QVERIFY2(tile, d->ip);
        QVERIFY(!tile->isRemote());
        QVERIFY(tile->parameters());
        QVERIFY(tile->record().login.isLog);
        QCOMPARE(tile->nameLabel()->text(), QString::fromLatin1(d->name));
        QCOMPARE(untilFirstZero(tile->deviceName()), QString::fromLatin1(d->name));
        QCOMPARE(tile->shownAddress(), QString::fromLatin1(d->ip));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(tile->deviceMac().data()), 6), d->mac);
        QCOMPARE(tile->macLabel()->text(), macText(d->mac));
        QCOMPARE(tile->ioCountLabel()->text(), QString::fromLatin1(d->counts));
        QCOMPARE(tile->idLabel()->text(), QString::fromLatin1(d->id));
        QCOMPARE(int(tile->linkState()), 0);
        QCOMPARE(tile->tcpStateLabel()->text(), langText(QStringLiteral("lang_Hint_TCPDisConnect")));
    }

    // Bench3 refused the default password: a tile with address and MAC only.
    DeviceTile *locked = tileAt(QString::fromLatin1(Sim3.ip));
    QVERIFY(locked);
    QCOMPARE(int(locked->linkState()), 3);
    QCOMPARE(locked->tcpStateLabel()->text(), langText(QStringLiteral("lang_Hint_UsrPSDErr")));
    QVERIFY(!locked->record().login.isLog);
    QVERIFY(!locked->parameters());
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(locked->deviceMac().data()), 6), Sim3.mac);
    QCOMPARE(locked->nameLabel()->text(), langText(QStringLiteral("lang_Lbl_DevName")));
    const QList<TTraceLine> lines3 = trace(Sim3);
    const int refused = FindLine(lines3, [](const TTraceLine &l) {
        return IsParamFrameFor(l, UdpCmdReadParam, Sim3.mac) && l.meaning.contains(QLatin1String("user \"admin\""));
    });
    QVERIFY(refused >= 0);
    const int answer = FindLine(lines3, [](const TTraceLine &l) { return l.dir == QLatin1String("out") && l.port == 1901; },
                                refused + 1);
    QVERIFY(answer > refused);
    QCOMPARE(lines3.at(answer).hex.join(QLatin1Char(' ')), QStringLiteral("FF 01 03 50"));

    // The module: a remote tile with the name and MAC of its reply.
    DeviceTile *module = tileAt(ModuleIP);
    QVERIFY(module);
    QVERIFY(module->isRemote());
    QCOMPARE(module->deviceName(), QStringLiteral("Lamp7"));
    QCOMPARE(module->nameLabel()->text(), QStringLiteral("Lamp7"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(module->deviceMac().data()), 6), ModuleMAC);
    QCOMPARE(module->ioCountLabel()->text(), langText(QStringLiteral("lang_Hint_Noinfo")));
    QVERIFY(!module->restartLink()->linkEnabled());
}

void TestE2EDevices::passwordTileReadAfterLogin()
{
    const int index = m_main->engine().devices().indexOfAddress(QString::fromLatin1(Sim3.ip));
    QVERIFY(index >= 0);
    m_loginUser = QStringLiteral("admin");
    m_loginPassword = QStringLiteral("s3cret");
    m_loginPrompts = 0;
    clickTile(index, DeviceTile::Action::Connect);
    QCOMPARE(m_loginPrompts, 1);
    QCOMPARE(m_main->currentDeviceIndex(), index);

    DeviceTile *tile = list().tileAt(index);
    QTRY_COMPARE_WITH_TIMEOUT(int(tile->linkState()), 2, ReplyWaitMs);
    QCOMPARE(tile->tcpStateLabel()->text(), langText(QStringLiteral("lang_Hint_TCPConnect")));
    QVERIFY(tile->isSelected());
    // As painted: the selected tile in its fill inside the frame, the others white.
    const QImage selected = tile->grab().toImage();
    QCOMPARE(QColor(selected.pixel(0, 0)), QColor(0xB9, 0xD7, 0xFB));
    QCOMPARE(QColor(selected.pixel(5, 40)), QColor(0xE9, 0xF4, 0xFE));
    const QImage other = list().tileAt(index == 0 ? 1 : 0)->grab().toImage();
    QCOMPARE(QColor(other.pixel(5, 40)), QColor(Qt::white));
    // The read after the connect carried the typed credentials.
    QTRY_VERIFY_WITH_TIMEOUT(tile->record().login.isLog, ReplyWaitMs);
    QVERIFY(tile->parameters());
    QCOMPARE(tile->nameLabel()->text(), QString::fromLatin1(Sim3.name));
    QCOMPARE(tile->ioCountLabel()->text(), QString::fromLatin1(Sim3.counts));
    QCOMPARE(tile->idLabel()->text(), QString::fromLatin1(Sim3.id));
    QCOMPARE(bandControl(*m_main, "lbledt_DevName")->text(), QString::fromLatin1(Sim3.name));
    QCOMPARE(bandControl(*m_main, "lbledt_DevID")->text(), QString::fromLatin1(Sim3.id));
    QCOMPARE(bandControl(*m_main, "lbledt_MAC")->text(), macText(Sim3.mac).chopped(1));
    QVERIFY(FindLine(trace(Sim3), [](const TTraceLine &l) {
                return IsParamFrameFor(l, UdpCmdReadParam, Sim3.mac) && !l.meaning.contains(QLatin1String("ignored"));
            }) >= 0);
    // The I/O read sequence ran on the new link as well.
    QTRY_COMPARE_WITH_TIMEOUT(m_main->ioArea()->outCount(), 8, ReplyWaitMs);
    QCOMPARE(m_main->ioArea()->inCount(), 8);
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->engine().ioSession().readSequenceRunning(), ReplyWaitMs);

    // Logged in now: a second click connects without asking again.
    clickTile(index, DeviceTile::Action::Refresh);
    QCOMPARE(m_loginPrompts, 1);
    QTRY_COMPARE_WITH_TIMEOUT(int(tile->linkState()), 2, ReplyWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->engine().ioSession().readSequenceRunning(), ReplyWaitMs);
}

void TestE2EDevices::unchangedWriteKeepsDeviceSettings()
{
    // The panel shows what the device holds, also where it is longer than
    // a user could type into the field.
    const int index = m_main->engine().devices().indexOfAddress(QString::fromLatin1(Sim3.ip));
    QCOMPARE(m_main->currentDeviceIndex(), index);
    DeviceTile *tile = list().tileAt(index);
    QTRY_COMPARE_WITH_TIMEOUT(bandControl(*m_main, "lbledt_PSD")->text(), QStringLiteral("s3cret"), ReplyWaitMs);
    QCOMPARE(bandControl(*m_main, "lbledt_User")->text(), QStringLiteral("admin"));
    QCOMPARE(bandControl(*m_main, "lbledt_DevType")->text(), QStringLiteral("12"));

    // Writing the panel back unchanged leaves the device as it was: it still
    // takes its password and reads back the same.
    QTest::mouseClick(bandControl<QPushButton>(*m_main, "btn_SetBasic"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(status(), shown("lang_Hint_ACK"), ReplyWaitMs);
    checkParamFrameReached(Sim3, UdpCmdWriteParam);
    clickTile(index, DeviceTile::Action::Refresh);
    QTRY_COMPARE_WITH_TIMEOUT(int(tile->linkState()), 2, ReplyWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(status(), shown("lang_Hint_ReadPWM"), ReplyWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(bandControl(*m_main, "lbledt_DevName")->text(), QString::fromLatin1(Sim3.name), ReplyWaitMs);
    QVERIFY(tile->record().login.isLog);
    QCOMPARE(int(tile->linkState()), 2);
    QCOMPARE(bandControl(*m_main, "lbledt_PSD")->text(), QStringLiteral("s3cret"));
    QCOMPARE(bandControl(*m_main, "lbledt_DevType")->text(), QStringLiteral("12"));
    const QList<TTraceLine> lines = trace(Sim3);
    const int write = FindLine(lines, [](const TTraceLine &l) { return IsParamFrameFor(l, UdpCmdWriteParam, Sim3.mac); });
    QCOMPARE(FindLine(lines, [](const TTraceLine &l) { return l.dir == QLatin1String("out") && l.hex.join(' ').endsWith(QLatin1String("50")) && l.hex.size() == 4; },
                      write),
             -1);
}

void TestE2EDevices::restartLinkReachesItsDevice()
{
    const int index = m_main->engine().devices().indexOfAddress(QString::fromLatin1(Sim2.ip));
    QVERIFY(index >= 0);
    const int now = m_main->currentDeviceIndex();
    clickTile(index, DeviceTile::Action::Restart);
    QTRY_COMPARE_WITH_TIMEOUT(status(), shown("lang_Hint_ACK"), ReplyWaitMs);
    QCOMPARE(m_main->currentDeviceIndex(), now);
    checkParamFrameReached(Sim2, UdpCmdRestart);
    QVERIFY(FindLine(trace(Sim2), [](const TTraceLine &l) {
                return l.transport == QLatin1String("sim") && l.meaning.startsWith(QLatin1String("restarted"));
            }) >= 0);
}

void TestE2EDevices::basicSettingsWriteRenamesDevice()
{
    const int index = m_main->engine().devices().indexOfAddress(QString::fromLatin1(Sim1.ip));
    QVERIFY(index >= 0);
    DeviceTile *tile = list().tileAt(index);
    const int before = m_main->engine().devices().indexOfAddress(QString::fromLatin1(Sim3.ip));
    m_loginPrompts = 0;
    clickTile(index, DeviceTile::Action::Connect);
    QCOMPARE(m_loginPrompts, 0);
    QTRY_COMPARE_WITH_TIMEOUT(int(tile->linkState()), 2, ReplyWaitMs);
    // The tile left behind is marked disconnected.
    QTRY_COMPARE_WITH_TIMEOUT(int(list().tileAt(before)->linkState()), 0, ReplyWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(bandControl(*m_main, "lbledt_DevName")->text(), QString::fromLatin1(Sim1.name), ReplyWaitMs);
    QCOMPARE(bandControl(*m_main, "lbledt_Http")->text(), QStringLiteral("8080"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->engine().ioSession().readSequenceRunning(), ReplyWaitMs);
    QVERIFY(bandControl<QPushButton>(*m_main, "btn_SetBasic")->isEnabled());

    bandControl(*m_main, "lbledt_DevName")->setText(QStringLiteral("Renamed1"));
    QTest::mouseClick(bandControl<QPushButton>(*m_main, "btn_SetBasic"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(status(), shown("lang_Hint_ACK"), ReplyWaitMs);
    checkParamFrameReached(Sim1, UdpCmdWriteParam);
    QVERIFY(FindLine(trace(Sim1), [](const TTraceLine &l) {
                return IsParamFrameFor(l, UdpCmdWriteParam, Sim1.mac)
                       && l.meaning.contains(QLatin1String("new name \"Renamed1\""));
            }) >= 0);
    // The list's record keeps the new name; the tile is not redrawn.
    QCOMPARE(untilFirstZero(m_main->engine().devices().at(index).parameters->modName()), QStringLiteral("Renamed1"));
    QCOMPARE(tile->nameLabel()->text(), QString::fromLatin1(Sim1.name));

    // Save and restart keeps the new name through the device's restart.
    QTest::mouseClick(bandControl<QPushButton>(*m_main, "btn_UDP_Save"), Qt::LeftButton);
    QCOMPARE(status(), shown("lang_Hint_Sending"));
    QTRY_COMPARE_WITH_TIMEOUT(status(), shown("lang_Hint_ACK"), ReplyWaitMs);
    checkParamFrameReached(Sim1, UdpCmdSaveRestart);
    // The restart drops the link.
    QTRY_COMPARE_WITH_TIMEOUT(int(tile->linkState()), 0, ReplyWaitMs);

    // A new search finds the device under its new name.
    search(4);
    DeviceTile *renamed = tileAt(QString::fromLatin1(Sim1.ip));
    QVERIFY(renamed);
    QCOMPARE(renamed->nameLabel()->text(), QStringLiteral("Renamed1"));
    QCOMPARE(untilFirstZero(renamed->deviceName()), QStringLiteral("Renamed1"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(renamed->deviceMac().data()), 6), Sim1.mac);
    QCOMPARE(tileAt(QString::fromLatin1(Sim2.ip))->nameLabel()->text(), QString::fromLatin1(Sim2.name));
}

void TestE2EDevices::answeringModals(const std::function<void()> &Action,
                                     const std::function<void(QWidget *)> &Answer)
{
    QTimer answer;
    answer.setInterval(50);
    connect(&answer, &QTimer::timeout, this, [&] {
        if (QWidget *modal = QApplication::activeModalWidget())
            Answer(modal);
    });
    answer.start();
    Action();
    answer.stop();
}

void TestE2EDevices::remoteDeviceAndDelete()
{
    QCOMPARE(list().count(), 4);
    // Sim2's address typed with blanks, as a remote device.
    answeringModals([this] { QTest::mouseClick(addDeviceButton(m_main.get()), Qt::LeftButton); },
                    [](QWidget *modal) {
                        auto *edit = modal->findChild<QLineEdit *>();
                        auto *dialog = qobject_cast<QDialog *>(modal);
                        if (edit && dialog) {
                            edit->setText(QStringLiteral(" 10.66. 0.12 "));
                            dialog->accept();
                        }
                    });
    QCOMPARE(list().count(), 5);
    const int remoteIndex = 4;
    DeviceTile *remote = list().tileAt(remoteIndex);
    QVERIFY(remote->isRemote());
    QCOMPARE(remote->shownAddress(), QString::fromLatin1(Sim2.ip));
    QCOMPARE(remote->nameLabel()->text(), QString::fromLatin1(Sim2.ip));
    QVERIFY(!remote->restartLink()->linkEnabled());
    QVERIFY(!macIsSet(remote->deviceMac()));

    // Selecting it connects at once: no login, no configuration frame.
    const int linesBefore = int(trace(Sim2).size());
    m_loginPrompts = 0;
    clickTile(remoteIndex, DeviceTile::Action::Connect);
    QCOMPARE(m_loginPrompts, 0);
    QVERIFY(!bandControl<QPushButton>(*m_main, "btn_SetBasic")->isEnabled());
    QVERIFY(!bandControl<QPushButton>(*m_main, "btn_UDP_Save")->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(int(remote->linkState()), 2, ReplyWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->engine().ioSession().readSequenceRunning(), ReplyWaitMs);
    QCOMPARE(m_main->ioArea()->outCount(), 6);
    QCOMPARE(m_main->ioArea()->inCount(), 3);
    const QList<TTraceLine> lines = trace(Sim2);
    QVERIFY(FindLine(lines, [](const TTraceLine &l) { return IsTcp(l, QStringLiteral("in"), QByteArray(1, char(0x7E))); },
                     linesBefore)
            >= 0);
    QCOMPARE(FindLine(lines, [](const TTraceLine &l) { return l.transport == QLatin1String("udp") && l.dir == QLatin1String("in"); },
                      linesBefore),
             -1);

    // Deleting Sim2's LAN tile asks first; No keeps it, Yes removes it and
    // the tiles after it move up. The connection stays.
    const int lanIndex = m_main->engine().devices().indexOfAddress(QString::fromLatin1(Sim2.ip));
    QVERIFY(lanIndex >= 0 && lanIndex < remoteIndex);
    const auto answerDelete = [this](QMessageBox::StandardButton button, int index) {
        answeringModals([&] { clickTile(index, DeviceTile::Action::Delete); },
                        [button](QWidget *modal) {
                            if (auto *box = qobject_cast<QMessageBox *>(modal))
                                box->button(button)->click();
                        });
    };
    answerDelete(QMessageBox::No, lanIndex);
    QCOMPARE(list().count(), 5);
    answerDelete(QMessageBox::Yes, lanIndex);
    QCOMPARE(list().count(), 4);
    QCOMPARE(list().tileAt(remoteIndex - 1), remote);
    QCOMPARE(remote->row(), remoteIndex - 1);
    QCOMPARE(m_main->engine().devices().indexOfAddress(QString::fromLatin1(Sim2.ip)), remoteIndex - 1);
    QVERIFY(m_main->engine().ioSession().isConnected());
    QCOMPARE(int(remote->linkState()), 2);
}

void TestE2EDevices::listSurvivesRestart()
{
    // Two LAN tiles (one never logged in), the module's remote tile and the
    // remote device added by address.
    QCOMPARE(list().count(), 4);
    struct TShown
    {
        QString name, ip, mac, counts, label;
        bool remote;
        Bytes6 macBytes;
    };
    const auto snapshot = [this] {
        QList<TShown> tiles;
        for (int i = 0; i < list().count(); ++i) {
            DeviceTile *t = list().tileAt(i);
            tiles << TShown{untilFirstZero(t->deviceName()), t->shownAddress(), t->macLabel()->text(),
                            t->ioCountLabel()->text(), t->nameLabel()->text(), t->isRemote(), t->deviceMac()};
        }
        return tiles;
    };
    const QList<TShown> before = snapshot();

    QVERIFY(m_main->close());
    m_main.reset();
    QFile ini(m_appDir.filePath(QString::fromLatin1(SettingsFileName)));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray saved = ini.readAll();
    // A name read from a record is a zero-padded byte field: the file holds
    // the name only, text without zero bytes.
    QVERIFY(!saved.contains('\0'));
    QVERIFY(saved.contains("Name=Renamed1\r\n") || saved.contains("Name=Renamed1\n"));

    createMain();
    QVERIFY(m_main->engine().udpLink().isOpen());
    const QList<TShown> after = snapshot();
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        const TShown &b = before.at(i);
        const TShown &a = after.at(i);
        QCOMPARE(a.name, b.name);
        QCOMPARE(a.ip, b.ip);
        QCOMPARE(a.remote, b.remote);
        QVERIFY(a.macBytes == b.macBytes);
        QCOMPARE(a.mac, b.mac);
        // Loaded tiles have no record: their counts are not known yet.
        QCOMPARE(a.counts, b.remote ? b.counts : langText(QStringLiteral("lang_Hint_Noinfo")));
    }
    // The renamed device is still there under its new name.
    DeviceTile *renamed = tileAt(QString::fromLatin1(Sim1.ip));
    QVERIFY(renamed);
    QCOMPARE(renamed->nameLabel()->text(), QStringLiteral("Renamed1"));

    QVERIFY(tileAt(QString::fromLatin1(Sim2.ip))->isRemote());

    // A loaded LAN tile is not logged in: selecting it asks first, then
    // connects and reads.
    m_loginUser = QStringLiteral("admin");
    m_loginPassword = QStringLiteral("tesvo");
    m_loginPrompts = 0;
    const int index = m_main->engine().devices().indexOfAddress(QString::fromLatin1(Sim1.ip));
    clickTile(index, DeviceTile::Action::Connect);
    QCOMPARE(m_loginPrompts, 1);
    DeviceTile *tile = list().tileAt(index);
    QTRY_COMPARE_WITH_TIMEOUT(int(tile->linkState()), 2, ReplyWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(tile->parameters() != nullptr, ReplyWaitMs);
    QCOMPARE(tile->ioCountLabel()->text(), QString::fromLatin1(Sim1.counts));
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->engine().ioSession().readSequenceRunning(), ReplyWaitMs);
}

QTEST_MAIN(TestE2EDevices)
#include "tst_e2e_devices.moc"
