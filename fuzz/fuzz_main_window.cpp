// The whole main window driven by a script of events: datagrams from the
// LAN, clicks on the search button, the tiles and the I/O panels, replies
// and closes on the I/O and upgrade connections, and the timers' ends. The
// window runs over the fake endpoint and sockets and fake dialogs (nothing is
// sent, bound or shown); its settings file lives in the scratch folder.
//
// Input: a stream of steps, each an opcode byte and its arguments (see
// runStep). Properties after every step: no crash, leak or undefined
// behaviour; the list never holds more than its limit; the I/O panels never
// show more channels than any configuration allows; the status panels hold
// a single line. Closing the window saves the list, which must read back.

#include "FuzzSupport.h"

#include "FakeServices.h"
#include "SettingsBandControls.h"
#include "TestFrames.h"

#include "DeviceList.h"
#include "DeviceUdpLink.h"
#include "Discovery.h"
#include "IoSession.h"
#include "WebUpload.h"
#include "devices/DeviceListView.h"
#include "iopanel/IoControlArea.h"
#include "mainwindow/MainWindow.h"
#include "protocol/udpframes.h"
#include "protocol/DeviceParamRecord.h"
#include "TestSettings.h"
#include "session/ProgramTexts.h"

#include <QApplication>
#include <QLabel>

#include <memory>

namespace {

constexpr int MaxSteps = 200;

QString peerAddress(quint8 n)
{
    return QStringLiteral("10.66.0.%1").arg(n % 32 + 2);
}

// A parameter record whose name and counts come from the input: records that
// pass the frame checks reach the tiles and the panels.
QByteArray recordFrom(FuzzInput &in)
{
    DeviceParamRecord r;
    strToFixedBuf(r.ucModName, QString::fromLatin1(in.take(6)));
    strToFixedBuf(r.username, QStringLiteral("admin"));
    strToFixedBuf(r.password, QStringLiteral("tesvo"));
    r.ucUserMAC = Bytes6{0xD8, 0xB0, 0x4C, 0, 0, in.byte()};
    r.ucFlags = in.byte();
    r.outputMax = in.byte();
    r.inputMax = in.byte();
    r.pwmMax = in.byte();
    return r.toBytes();
}

class WindowRun
{
public:
    WindowRun()
    {
        FServices = std::make_unique<FakeServices>();
        FServices->DialogsFake.YesNoAnswer = true;
        FMain = std::make_unique<MainWindow>(testSession(), *FServices);
        FMain->setLoginPrompt(
            [] { return std::optional<LoginAnswer>(LoginAnswer{QStringLiteral("admin"), QStringLiteral("tesvo")}); });
        FMain->openUdpSvr();
    }

    void runStep(FuzzInput &in)
    {
        MainWindow &w = *FMain;
        FakeUdpEndpoint &udp = *FServices->Udp;
        FakeClientSocket &tcp = *FServices->Tcp;
        FakeClientSocket &web = *FServices->WebTcp;
        switch (in.byte() % 20) {
        case 0: { // any datagram on the controller port
            const QString peer = peerAddress(in.byte());
            udp.Inject(in.take(in.byte() % 64), QHostAddress(peer), ParamPort);
            break;
        }
        case 1: { // any datagram on the module port
            const QString peer = peerAddress(in.byte());
            udp.Inject(in.take(in.byte() % 64), QHostAddress(peer), ModulePort);
            break;
        }
        case 2: {
            const QString peer = peerAddress(in.byte());
            udp.Inject(recordFrom(in), QHostAddress(peer), ParamPort);
            break;
        }
        case 3: {
            const QString peer = peerAddress(in.byte());
            udp.Inject(announce(peer, Bytes6{0xD8, 0xB0, 0x4C, 0, 0, in.byte()}), QHostAddress(peer), ParamPort);
            break;
        }
        case 4: w.deviceSide()->startSearch(); break;
        case 5: w.engine().discovery().collectingEnded(); break;
        case 6: w.engine().discovery().readNext(); break;
        case 7: {
            const int count = w.engine().devices().count();
            const int index = count > 0 ? in.byte() % count : 0;
            // What a tile's click, arrow and links ask for.
            switch (in.byte() % 6) {
            case 0:
            case 3: w.selectDevice(index); break;
            case 2: w.deviceSide()->openWebsite(index); break;
            case 4: w.deviceSide()->restartDevice(index); break;
            case 5: w.deviceSide()->removeDevice(index); break;
            default: break;
            }
            break;
        }
        case 8:
            if (tcp.isActive() && !tcp.isConnected())
                tcp.AcceptConnection();
            break;
        case 9:
            if (tcp.isConnected())
                tcp.Arrive(in.take(in.byte() % 48 + 1));
            break;
        case 10:
            if (in.byte() % 2)
                tcp.close();
            else if (tcp.isActive())
                tcp.Refuse();
            break;
        case 11:
            w.engine().ioSession().replyTimedOut();
            w.engine().udpLink().replyTimedOut();
            break;
        case 12: {
            const int inputs = in.byte() % 30, outputs = in.byte() % 30, pwms = in.byte() % 4;
            w.applyCounts(inputs, outputs, pwms);
            break;
        }
        case 13: {
            const int channel = in.byte() % 30;
            const int which = in.byte() % 4;
            // The all-outputs row has three buttons; other values press none.
            const IoSession::AllOutputs all[] = {IoSession::AllOutputs::On, IoSession::AllOutputs::Off,
                                                 IoSession::AllOutputs::Invert};
            if (which == 0)
                w.switchOutput(channel);
            else if (which == 1 && channel >= 1 && channel <= 3)
                w.setAllOutputs(all[channel - 1]);
            else if (which == 2)
                w.setPwmDuty(channel, in.byte());
            else if (which == 3)
                w.setPwmFrequency(channel, int(in.word()) * (in.byte() % 3));
            break;
        }
        case 14:
            FServices->DialogsFake.InputAnswer = QString::fromLatin1(in.take(in.byte() % 24));
            w.deviceSide()->addRemoteDevice();
            break;
        case 15: {
            const int which = in.byte() % 3;
            if (which == 0)
                w.writeBasicSettings();
            else if (which == 1)
                w.saveSettingsAndRestart();
            else
                settingsBandOf(w)->toggleExpanded();
            break;
        }
        case 16:
            w.engine().upload().start(peerAddress(in.byte()), pattern(in.word() % 2048));
            break;
        case 17:
            if (web.isActive() && !web.isConnected())
                web.AcceptConnection();
            else if (web.isConnected())
                web.Arrive(in.take(in.byte() % 8 + 1));
            break;
        case 18:
            if (in.byte() % 2)
                web.close();
            else
                w.engine().upload().replyTimedOut();
            break;
        case 19: { // many records from distinct addresses at once
            const int n = in.byte() * 8;
            for (int i = 0; i < n; ++i) {
                const QString peer = QStringLiteral("10.%1.%2.%3").arg(i >> 16).arg((i >> 8) & 0xFF).arg(i & 0xFF);
                DeviceParamRecord r;
                udp.Inject(r.toBytes(), QHostAddress(peer), ParamPort);
            }
            break;
        }
        }
        // What the step queued runs before the next one, as the event loop would.
        QCoreApplication::sendPostedEvents();
        check();
    }

    void check() const
    {
        const MainWindow &w = *FMain;
        Require(w.engine().devices().count() <= DeviceList::capacity(), "the list stays within its limit",
                QString::number(w.engine().devices().count()));
        if (w.ioArea()) {
            Require(w.ioArea()->outCount() + w.ioArea()->inCount() <= IoSession::MaxInOut && w.ioArea()->pwmCount() <= IoSession::MaxPwm,
                    "the panels show no more channels than configuration allows",
                    QStringLiteral("%1/%2/%3").arg(w.ioArea()->outCount()).arg(w.ioArea()->inCount()).arg(w.ioArea()->pwmCount()));
        }
        for (int i = 0; i < 3; ++i)
            Require(!w.stateText(i).contains(QLatin1Char('\n')), "a status panel holds one line", w.stateText(i));
    }

    // Closing saves the list; what was listed reads back from the file.
    void close()
    {
        const QList<DeviceListEntry> listed = FMain->devListEntries();
        FMain->close();
        const DeviceListData saved = testSession().readDeviceList();
        Require(saved.entries.size() == listed.size(), "the saved list reads back whole",
                QStringLiteral("%1 of %2").arg(saved.entries.size()).arg(listed.size()));
        for (int i = 0; i < listed.size(); ++i) {
            Require(saved.entries.at(i).isRemote == listed.at(i).isRemote, "a saved entry keeps its kind");
            Require(saved.entries.at(i).mac == listed.at(i).mac, "a saved entry keeps its MAC");
        }
        FMain.reset();
        FServices.reset();
    }

private:
    std::unique_ptr<FakeServices> FServices;
    std::unique_ptr<MainWindow> FMain;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(*argc, *argv);
    Q_UNUSED(app);
    OpenTestSettings(ScratchFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Each run starts from an empty list.
    QFile::remove(QDir(ScratchFolder()).filePath(QString::fromLatin1(SettingsFileName)));
    testSession().openSettings(ScratchFolder());
    testSession().setChinese(size > 0 && (data[0] & 0x80));
    FuzzInput in(data, size);
    WindowRun run;
    for (int step = 0; step < MaxSteps && !in.atEnd(); ++step)
        run.runStep(in);
    run.close();
    // Widgets let go with deleteLater go now: no event loop runs here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
    return 0;
}
