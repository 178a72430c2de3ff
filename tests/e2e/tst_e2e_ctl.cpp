// tarvexctl end to end, inside the test LAN's txhost: the real program, run
// as a user runs it, against tarvex-sim devices started by e2e_ctl.sh:
//   10.66.0.11  Ctl1 D8:B0:4C:00:00:71  4/4/2, image1.bin, controls in sim1.ctl
//   10.66.0.12  Ctl2 D8:B0:4C:00:00:72  password pump42
//   10.66.0.13  Ctl3 D8:B0:4C:00:00:73  6/3/1
//   10.66.0.14  module Lamp7 AC:CF:23:00:00:74
// TARVEX_CTL is the program; every run is bounded.

#include "webimage/WebImage.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <csignal>

namespace {

// Starts the real tarvexctl as a child process for each case and judges it by its exit code, its
// JSON or text output and the files it leaves. Most slots go through run(), which waits for the
// end; the watch test keeps its own process, as it must act while the program runs. The exit codes
// expected here are 0 for success, 1 for a refused login, 2 for a value that does not fit, 3 for a
// device not found and 4 for a local error. The simulators keep their state from one slot to the
// next.
constexpr int RunWaitMs = 30000;

// What one finished call left behind. json() gives an empty object when the output is no JSON
// object, so lookups then yield defaults and the comparisons fail rather than crash.
struct Run
{
    // Stays -1 when the program did not start, ran too long or crashed, so it equals none of the
    // expected codes.
    int exit = -1;
    QByteArray out;
    QByteArray err;
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

} // namespace

// The order of the slots matters because they change the devices. The search wants the name Ctl1
// before the plan renames it, the 6 outputs of Ctl3 are checked before ioActions() sets 8, and the
// new password of Ctl3 comes after the slots that log in to it without one.
class TestE2ECtl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void searchListsEveryDevice();
    void searchAsText();
    void infoByEverySpelling_data();
    void infoByEverySpelling();
    void wrongPasswordIsRefused();
    void unknownMacIsNotFound();
    void setWritesAndReadsBack();
    void ioActions();
    void ioChannelBeyondTheDevice();
    void watchSeesAFlippedInput_data();
    void watchSeesAFlippedInput();
    void maximumImageUploadedByteForByte();
    void oversizedFolderIsALocalError();
    void applyGoesOnPastAFailedDevice();
    void restartIsAcknowledged();
    void newPasswordSavedAndUsed();
    void portsInUse();
    void trafficLogHoldsEveryFrame();

private:
    // The variables in extra are added to the child's environment for this call alone.
    Run run(const QStringList &args, const QProcessEnvironment &extra = {}) const;
    QString m_ctl;
    // The folder shared with the simulators: the tests write sim1.ctl there to flip inputs and
    // read the uploaded image1.bin from it.
    QString m_work;
    QTemporaryDir m_tmp;
};

// Runs the program to its end and collects both output channels. A run beyond RunWaitMs is killed
// and returned with exit -1, so the caller's comparison fails instead of the test hanging.
Run TestE2ECtl::run(const QStringList &args, const QProcessEnvironment &extra) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A password set in the tester's own shell would turn the expected refusals into successes. It
    // is removed before extra is added, so a password given by the caller survives.
    env.remove(QStringLiteral("TARVEX_PASSWORD"));
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    p.setProcessEnvironment(env);
    p.start(m_ctl, args);
    Run r;
    if (!p.waitForFinished(RunWaitMs)) {
        p.kill();
        // Gives the killed process time to end before the QProcess is destroyed.
        p.waitForFinished(2000);
        qWarning("tarvexctl %s did not end", qPrintable(args.join(QLatin1Char(' '))));
        return r;
    }
    // After a crash exitCode() means nothing, so the result is -1 then.
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// When a check fails here, QtTest skips the test slots, so they can rely on the program and both
// folders.
void TestE2ECtl::initTestCase()
{
    m_ctl = qEnvironmentVariable("TARVEX_CTL");
    m_work = qEnvironmentVariable("TARVEX_E2E_DIR");
    QVERIFY2(QFile::exists(m_ctl), "TARVEX_CTL names the program");
    QVERIFY(QDir(m_work).exists());
    QVERIFY(m_tmp.isValid());
}

void TestE2ECtl::searchListsEveryDevice()
{
    const Run r = run({QStringLiteral("search"), QStringLiteral("--json")});
    QCOMPARE(r.exit, 0);
    const QJsonObject doc = r.json();
    QCOMPARE(doc.value(QStringLiteral("ok")).toBool(), true);
    // Keyed by MAC so that the order of the answers does not matter. Equal keys replace each
    // other, so a size of 4 means four different MACs.
    QHash<QString, QJsonObject> byMac;
    for (const QJsonValue &v : doc.value(QStringLiteral("devices")).toArray())
        byMac.insert(v.toObject().value(QStringLiteral("mac")).toString(), v.toObject());
    QCOMPARE(byMac.size(), 4);
    const QJsonObject ctl1 = byMac.value(QStringLiteral("D8:B0:4C:00:00:71"));
    QCOMPARE(ctl1.value(QStringLiteral("name")).toString(), QStringLiteral("Ctl1"));
    QCOMPARE(ctl1.value(QStringLiteral("address")).toString(), QStringLiteral("10.66.0.11"));
    QCOMPARE(ctl1.value(QStringLiteral("login")).toString(), QStringLiteral("ok"));
    QCOMPARE(ctl1.value(QStringLiteral("counts")).toObject().value(QStringLiteral("outputs")).toInt(), 4);
    QCOMPARE(ctl1.value(QStringLiteral("interface")).toString(), QStringLiteral("eth0"));
    // No password is given, so Ctl2 refuses the login, yet it must still be listed and the search
    // still ends with 0.
    QCOMPARE(byMac.value(QStringLiteral("D8:B0:4C:00:00:72")).value(QStringLiteral("login")).toString(),
             QStringLiteral("refused"));
    const QJsonObject lamp = byMac.value(QStringLiteral("AC:CF:23:00:00:74"));
    QCOMPARE(lamp.value(QStringLiteral("kind")).toString(), QStringLiteral("module"));
    QCOMPARE(lamp.value(QStringLiteral("name")).toString(), QStringLiteral("Lamp7"));
}

void TestE2ECtl::searchAsText()
{
    const Run r = run({QStringLiteral("search")});
    QCOMPARE(r.exit, 0);
    // Ctl2 is looked for by its MAC, as its login is refused in this run as well.
    for (const char *name : {"Ctl1", "Ctl3", "Lamp7", "D8:B0:4C:00:00:72", "4 device(s) found."})
        QVERIFY2(r.out.contains(name), r.out.constData());
    QVERIFY(r.err.isEmpty());
}

// Upper and lower case, three separators or none, and the IP address: every row must lead to the
// same device.
void TestE2ECtl::infoByEverySpelling_data()
{
    QTest::addColumn<QString>("device");
    QTest::newRow("colons") << "D8:B0:4C:00:00:71";
    QTest::newRow("dashes") << "d8-b0-4c-00-00-71";
    QTest::newRow("dots") << "d8b0.4c00.0071";
    QTest::newRow("bare") << "d8b04c000071";
    QTest::newRow("address") << "10.66.0.11";
}

void TestE2ECtl::infoByEverySpelling()
{
    QFETCH(QString, device);
    // Here --json stands before the command, while the searches put it after; both places must
    // work.
    const Run r = run({QStringLiteral("--json"), QStringLiteral("info"), device});
    QCOMPARE(r.exit, 0);
    const QJsonObject d = r.json().value(QStringLiteral("device")).toObject();
    QCOMPARE(d.value(QStringLiteral("mac")).toString(), QStringLiteral("D8:B0:4C:00:00:71"));
    QCOMPARE(d.value(QStringLiteral("address")).toString(), QStringLiteral("10.66.0.11"));
    QCOMPARE(d.value(QStringLiteral("counts")).toObject().value(QStringLiteral("pwm")).toInt(), 2);
    // The record is printed without its password, not even as an empty field.
    QVERIFY(!d.contains(QStringLiteral("password")));
}

void TestE2ECtl::wrongPasswordIsRefused()
{
    const Run refused = run({QStringLiteral("info"), QStringLiteral("D8:B0:4C:00:00:72")});
    QCOMPARE(refused.exit, 1);
    QVERIFY(refused.err.startsWith("tarvexctl: "));
    // One line end means a single-line message, with no usage text or trace after it.
    QCOMPARE(refused.err.count('\n'), 1);
    QProcessEnvironment env;
    env.insert(QStringLiteral("TARVEX_PASSWORD"), QStringLiteral("pump42"));
    const Run taken = run({QStringLiteral("--json"), QStringLiteral("info"), QStringLiteral("D8:B0:4C:00:00:72")}, env);
    QCOMPARE(taken.exit, 0);
    QCOMPARE(taken.json().value(QStringLiteral("device")).toObject().value(QStringLiteral("name")).toString(),
             QStringLiteral("Ctl2"));
    // The password handed in through the environment must not come back in the output.
    QVERIFY(!taken.out.contains("pump42"));
}

void TestE2ECtl::unknownMacIsNotFound()
{
    // A search for an absent device ends only by its timeout, so a short one is given.
    const Run r = run({QStringLiteral("--json"), QStringLiteral("info"), QStringLiteral("D8:B0:4C:00:00:99"),
                       QStringLiteral("--timeout"), QStringLiteral("500")});
    QCOMPARE(r.exit, 3);
    // The JSON repeats the exit code, for callers that read only the output.
    QCOMPARE(r.json().value(QStringLiteral("exit")).toInt(), 3);
    // The same code for an address where no device answers, reached through a different command.
    const Run io = run({QStringLiteral("io"), QStringLiteral("10.66.0.99"), QStringLiteral("status")});
    QCOMPARE(io.exit, 3);
}

void TestE2ECtl::setWritesAndReadsBack()
{
    const Run r = run({QStringLiteral("--json"), QStringLiteral("set"), QStringLiteral("d8b04c000073"),
                       QStringLiteral("name=Renamed"), QStringLiteral("id=77"), QStringLiteral("http-port=8080")});
    QCOMPARE(r.exit, 0);
    // Read back by a new process and by address, while the write used the MAC, so the values must
    // come from the device itself.
    const Run back = run({QStringLiteral("--json"), QStringLiteral("info"), QStringLiteral("10.66.0.13")});
    QCOMPARE(back.exit, 0);
    const QJsonObject d = back.json().value(QStringLiteral("device")).toObject();
    QCOMPARE(d.value(QStringLiteral("name")).toString(), QStringLiteral("Renamed"));
    QCOMPARE(d.value(QStringLiteral("id")).toInt(), 77);
    QCOMPARE(d.value(QStringLiteral("http_port")).toInt(), 8080);
    // Fields not named keep their values.
    QCOMPARE(d.value(QStringLiteral("counts")).toObject().value(QStringLiteral("outputs")).toInt(), 6);
    // A check of the device's own rules refuses before anything is sent.
    const Run same = run({QStringLiteral("set"), QStringLiteral("d8b04c000073"), QStringLiteral("upnp-port=8080")});
    // The HTTP port was set to 8080 above, so the same number for the second port clashes and
    // counts as a bad value.
    QCOMPARE(same.exit, 2);
}

// Each step builds on the one before: output 3 goes on, the inversion of all outputs turns it off
// again, and the PWM values set next are read back by a separate status call.
void TestE2ECtl::ioActions()
{
    const QString dev = QStringLiteral("10.66.0.11");
    Run r = run({QStringLiteral("--json"), QStringLiteral("io"), dev, QStringLiteral("out"), QStringLiteral("3"), QStringLiteral("on")});
    QCOMPARE(r.exit, 0);
    // Channels count from 1 and the array from 0, so output 3 is at index 2.
    QCOMPARE(r.json().value(QStringLiteral("outputs")).toArray().at(2).toBool(), true);
    r = run({QStringLiteral("--json"), QStringLiteral("io"), QStringLiteral("D8:B0:4C:00:00:71"), QStringLiteral("all"), QStringLiteral("invert")});
    QCOMPARE(r.exit, 0);
    QCOMPARE(r.json().value(QStringLiteral("outputs")).toArray().at(2).toBool(), false);
    r = run({QStringLiteral("--json"), QStringLiteral("io"), dev, QStringLiteral("pwm"), QStringLiteral("1"),
             QStringLiteral("--duty"), QStringLiteral("40"), QStringLiteral("--freq"), QStringLiteral("2000")});
    QCOMPARE(r.exit, 0);
    const QJsonObject pwm = r.json().value(QStringLiteral("pwm")).toArray().at(0).toObject();
    QCOMPARE(pwm.value(QStringLiteral("duty")).toInt(), 40);
    QCOMPARE(pwm.value(QStringLiteral("frequency")).toInt(), 2000);
    r = run({QStringLiteral("--json"), QStringLiteral("io"), dev, QStringLiteral("status")});
    QCOMPARE(r.exit, 0);
    // A new process finds the duty of 40, so it was stored in the device and not just echoed.
    QCOMPARE(r.json().value(QStringLiteral("pwm")).toArray().at(0).toObject().value(QStringLiteral("duty")).toInt(), 40);
    // Ctl3 starts with 6/3/1; the arrays in the answer must follow the new counts, 8 outputs and 2
    // PWM channels.
    r = run({QStringLiteral("--json"), QStringLiteral("io"), QStringLiteral("10.66.0.13"), QStringLiteral("config"),
             QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("2")});
    QCOMPARE(r.exit, 0);
    QCOMPARE(r.json().value(QStringLiteral("outputs")).toArray().size(), 8);
    QCOMPARE(r.json().value(QStringLiteral("pwm")).toArray().size(), 2);
}

void TestE2ECtl::ioChannelBeyondTheDevice()
{
    // Ctl1 has 4 outputs, so 9 is refused as a bad value and the message states how many there
    // are.
    const Run r = run({QStringLiteral("io"), QStringLiteral("10.66.0.11"), QStringLiteral("out"), QStringLiteral("9"), QStringLiteral("on")});
    QCOMPARE(r.exit, 2);
    QVERIFY(r.err.contains("4 outputs"));
}

// Ctrl+C or a kill ends the watch with its result.
void TestE2ECtl::watchSeesAFlippedInput_data()
{
    // Both signals must lead to the same orderly end, so the whole watch is repeated for each.
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

// Keeps the process in its own hands instead of using run(), as the input has to change and the
// signal has to be sent while the program is still running.
void TestE2ECtl::watchSeesAFlippedInput()
{
    QFETCH(int, signalNumber);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    p.setProcessEnvironment(env);
    p.start(m_ctl, {QStringLiteral("io"), QStringLiteral("10.66.0.11"), QStringLiteral("watch"),
                    QStringLiteral("--interval"), QStringLiteral("100")});
    QVERIFY(p.waitForStarted(5000));
    QByteArray out;
    // Waits for the first full status before the input is touched. A flip before it could be part
    // of that first status and would not be reported as a change.
    QDeadlineTimer ready(10000);
    while (!out.contains("inputs:") && !ready.hasExpired() && p.waitForReadyRead(500))
        out += p.readAllStandardOutput();
    QVERIFY2(out.contains("inputs:"), out.constData());
    {
        // The inner block closes the file, which writes out the buffered line before the wait
        // below begins.
        QFile control(m_work + QStringLiteral("/sim1.ctl"));
        QVERIFY(control.open(QIODevice::WriteOnly));
        control.write("input 2 on\n");
    }
    QDeadlineTimer seen(10000);
    // Output can arrive in pieces, so it is gathered and searched as a whole until the text
    // appears or the deadline passes.
    while (!out.contains("input 2: on") && !seen.hasExpired()) {
        p.waitForReadyRead(200);
        out += p.readAllStandardOutput();
    }
    QVERIFY2(out.contains("input 2: on"), out.constData());
    ::kill(pid_t(p.processId()), signalNumber);
    QVERIFY(p.waitForFinished(5000));
    // A process that a signal simply kills is reported as crashed, so a normal end shows that the
    // program handled the signal itself.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QFile control(m_work + QStringLiteral("/sim1.ctl"));
    QVERIFY(control.open(QIODevice::WriteOnly));
    // Puts the input back, so that the next row again starts from off and sees a change. The text
    // reaches the disk when the file object is destroyed at the end of the slot.
    control.write("input 2 off\n");
}

// Follows one file through the whole path: folder, image built by the image command, upload, and
// the copy the simulator received, which must equal the built image.
void TestE2ECtl::maximumImageUploadedByteForByte()
{
    // One file that fills the device's image to the last byte.
    const QString folder = m_tmp.filePath(QStringLiteral("max"));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray name = "/full.bin";
    // The size of an image with this one name and no data. Taking it from the limit leaves the
    // exact number of data bytes that fills the image; the name counts as 9 + 1 = 10 bytes.
    const quint64 overhead = webImageSizeOf(quint64(name.size() + 1), 0, 1);
    QByteArray data(int(WebImageMaxSize - qint64(overhead)), Qt::Uninitialized);
    // The product alone repeats every 256 bytes; the shifted part adds 1 for each further 512, so
    // byte 0 is 0 and byte 512 is 1. Neighbouring blocks therefore differ, and a swapped or
    // repeated block shows up in the comparison.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 131 + (i >> 9)) & 0xFF);
    QFile f(folder + QStringLiteral("/full.bin"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
    // The data must be on disk before the child process reads the folder.
    f.close();

    const QString image = m_tmp.filePath(QStringLiteral("max.img"));
    Run r = run({QStringLiteral("--json"), QStringLiteral("image"), folder, QStringLiteral("-o"), image});
    QCOMPARE(r.exit, 0);
    QCOMPARE(r.json().value(QStringLiteral("size")).toInteger(), WebImageMaxSize);
    QFile built(image);
    QVERIFY(built.open(QIODevice::ReadOnly));
    const QByteArray bytes = built.readAll();
    QCOMPARE(bytes.size(), qsizetype(WebImageMaxSize));

    // Removes an image of an earlier upload, so that the file found below can come only from this
    // one.
    QFile::remove(m_work + QStringLiteral("/image1.bin"));
    r = run({QStringLiteral("upload"), QStringLiteral("d8b04c000071"), image});
    QCOMPARE(r.exit, 0);
    // Not a terminal: plain progress lines, the last at 100 %.
    QVERIFY2(r.err.contains("progress 100%"), r.err.constData());
    QFile received(m_work + QStringLiteral("/image1.bin"));
    // The simulator writes the file in its own process, so it may appear after tarvexctl has
    // ended.
    QTRY_VERIFY_WITH_TIMEOUT(received.exists(), 5000);
    QVERIFY(received.open(QIODevice::ReadOnly));
    QVERIFY(received.readAll() == bytes);
}

void TestE2ECtl::oversizedFolderIsALocalError()
{
    const QString folder = m_tmp.filePath(QStringLiteral("big"));
    QVERIFY(QDir().mkpath(folder));
    QFile f(folder + QStringLiteral("/big.bin"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The data alone takes up the full limit, so whatever the image adds for names and structure
    // goes over it.
    f.write(QByteArray(int(WebImageMaxSize), 'x'));
    f.close();
    const Run r = run({QStringLiteral("upload"), QStringLiteral("10.66.0.11"), folder});
    QCOMPARE(r.exit, 4);
    QVERIFY(r.err.contains("133120"));
}

// The second of three devices refuses the login. The plan must go on to the third, count two done
// and one failed, and end with the failed device's code.
void TestE2ECtl::applyGoesOnPastAFailedDevice()
{
    const QString plan = m_tmp.filePath(QStringLiteral("plan.json"));
    QFile f(plan);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Covers both forms of an io step, one string or a list of words, and two spellings of the
    // MAC. No password is given, which is what makes Ctl2 fail.
    f.write(R"({"devices": [
        {"mac": "D8:B0:4C:00:00:71", "steps": [{"set": {"name": "Planned"}}, {"io": "out 1 on"}]},
        {"mac": "D8:B0:4C:00:00:72", "steps": [{"set": {"name": "Refused"}}, {"io": "out 1 on"}]},
        {"mac": "d8b04c000073", "steps": [{"io": ["all", "on"]}]}
    ]})");
    f.close();
    const Run r = run({QStringLiteral("--json"), QStringLiteral("apply"), plan});
    // The plan's own report says which device failed how.
    QVERIFY2(r.exit == 1, qPrintable(QString::fromUtf8(r.out + r.err)));
    const QJsonObject doc = r.json();
    QCOMPARE(doc.value(QStringLiteral("done")).toInt(), 2);
    QCOMPARE(doc.value(QStringLiteral("failed")).toInt(), 1);
    const QJsonArray devices = doc.value(QStringLiteral("devices")).toArray();
    QCOMPARE(devices.size(), 3);
    // The report keeps the order of the plan, so the index tells the device.
    QCOMPARE(devices.at(0).toObject().value(QStringLiteral("ok")).toBool(), true);
    QCOMPARE(devices.at(1).toObject().value(QStringLiteral("ok")).toBool(), false);
    QCOMPARE(devices.at(1).toObject().value(QStringLiteral("exit")).toInt(), 1);
    // The failed device stopped at its first step.
    QCOMPARE(devices.at(1).toObject().value(QStringLiteral("steps")).toArray().size(), 1);
    QCOMPARE(devices.at(2).toObject().value(QStringLiteral("ok")).toBool(), true);
    // The report alone is not trusted: the new name is read back from the device by a separate
    // run.
    const Run back = run({QStringLiteral("--json"), QStringLiteral("info"), QStringLiteral("D8:B0:4C:00:00:71")});
    QCOMPARE(back.json().value(QStringLiteral("device")).toObject().value(QStringLiteral("name")).toString(),
             QStringLiteral("Planned"));
}

void TestE2ECtl::restartIsAcknowledged()
{
    const Run r = run({QStringLiteral("--json"), QStringLiteral("restart"), QStringLiteral("D8:B0:4C:00:00:71")});
    QCOMPARE(r.exit, 0);
    QCOMPARE(r.json().value(QStringLiteral("restarting")).toBool(), true);
}

void TestE2ECtl::newPasswordSavedAndUsed()
{
    const QString pwFile = m_tmp.filePath(QStringLiteral("newpw"));
    QFile f(pwFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The line end is not part of the password: the login below succeeds with the bare word.
    f.write("n3wpw\n");
    f.close();
    const Run r = run({QStringLiteral("set"), QStringLiteral("D8:B0:4C:00:00:73"), QStringLiteral("password"),
                       QStringLiteral("--new-password-file"), pwFile, QStringLiteral("--save")});
    QCOMPARE(r.exit, 0);
    // Neither output channel may show the new password.
    QVERIFY(!r.out.contains("n3wpw") && !r.err.contains("n3wpw"));
    // Without the new password the login now fails, which shows that the device took the change.
    QCOMPARE(run({QStringLiteral("info"), QStringLiteral("D8:B0:4C:00:00:73")}).exit, 1);
    QProcessEnvironment env;
    env.insert(QStringLiteral("TARVEX_PASSWORD"), QStringLiteral("n3wpw"));
    QCOMPARE(run({QStringLiteral("info"), QStringLiteral("D8:B0:4C:00:00:73")}, env).exit, 0);
}

void TestE2ECtl::portsInUse()
{
    QUdpSocket holder;
    // DontShareAddress makes a second bind to this port fail for as long as holder lives, that is,
    // to the end of this slot.
    QVERIFY(holder.bind(QHostAddress::AnyIPv4, 1901, QAbstractSocket::DontShareAddress));
    const Run r = run({QStringLiteral("--json"), QStringLiteral("search")});
    QCOMPARE(r.exit, 4);
    // The message has to name the port that is taken.
    QVERIFY(r.err.contains("1901"));
}

// One file across three runs: the search broadcast and the replies, the
// parameter reads of a device with its own password, the I/O frames; every
// line with its time, direction and peer, and the password nowhere.
void TestE2ECtl::trafficLogHoldsEveryFrame()
{
    const QString log = m_tmp.filePath(QStringLiteral("traffic.log"));
    QProcessEnvironment env;
    env.insert(QStringLiteral("TARVEX_PASSWORD"), QStringLiteral("pump42"));
    QCOMPARE(run({QStringLiteral("--traffic-log"), log, QStringLiteral("search")}, env).exit, 0);
    QCOMPARE(run({QStringLiteral("--traffic-log"), log, QStringLiteral("info"), QStringLiteral("D8:B0:4C:00:00:72")}, env).exit, 0);
    // Runs without the password of Ctl2, as this call goes to Ctl1. The file must still hold the
    // lines of the two earlier runs, so a new run appends.
    QCOMPARE(run({QStringLiteral("--traffic-log"), log, QStringLiteral("io"), QStringLiteral("10.66.0.11"),
                  QStringLiteral("status")}).exit, 0);

    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Keeps only the read bits for group and others, which must both be clear: the log is for its
    // owner alone.
    QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Time to the millisecond, protocol, direction, peer, then the bytes, each as two hex digits
    // or two stars with a blank after it. Every byte thus takes three characters, which the length
    // checks below rely on.
    static const QRegularExpression shape(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}  (UDP|TCP) [<>]  (\\S+) +((?:[0-9A-F*]{2} )+)$"));
    // Holds two sorts of keys: protocol, direction and peer for every line, and plain names for
    // the frames recognised below. The names start with neither UDP nor TCP, so they cannot
    // collide.
    QMap<QString, int> count;
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = shape.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        const QString what = line.mid(25, 5) + QLatin1Char(' ') + m.captured(2);
        ++count[what];
        // Search frame, read frame, the records: which command goes where.
        const QString bytes = m.captured(3);
        if (what == QLatin1String("UDP > 255.255.255.255:1901") && bytes.startsWith(QLatin1String("FF 13 03 D8 B0 4C 00 00 72")))
            ++count[QStringLiteral("read of Ctl2")];
        // 287 bytes at three characters each, 861 in all, tell a full parameter record from the
        // shorter replies of the same peer.
        if (what == QLatin1String("UDP < 10.66.0.12:1901") && bytes.size() == 3 * 287)
            ++count[QStringLiteral("record of Ctl2")];
        if (what.startsWith(QLatin1String("UDP > 255.255.255.255:1901")) && bytes.size() == 3 * 4)
            ++count[QStringLiteral("search frame")];
    }
    QVERIFY2(count.value(QStringLiteral("search frame")) >= 2, qPrintable(QString::fromUtf8(text)));
    for (const char *peer : {"UDP < 10.66.0.11:1901", "UDP < 10.66.0.12:1901", "UDP < 10.66.0.13:1901"})
        QVERIFY2(count.value(QLatin1String(peer)) >= 1, peer);
    QVERIFY(count.value(QStringLiteral("read of Ctl2")) >= 1);
    QVERIFY(count.value(QStringLiteral("record of Ctl2")) >= 1);
    // The I/O link to Ctl1: its requests and the replies.
    const QString ioPeer = [&] {
        // The TCP port is not fixed in the test, so the peer is taken from the first matching key;
        // dropping its six leading characters leaves address and port.
        for (auto it = count.cbegin(); it != count.cend(); ++it)
            if (it.key().startsWith(QLatin1String("TCP > 10.66.0.11:")))
                return it.key().mid(6);
        return QString();
    }();
    // An empty peer means that no I/O frame was logged, and the counts below would look up
    // meaningless keys.
    QVERIFY2(!ioPeer.isEmpty(), qPrintable(QString::fromUtf8(text)));
    QVERIFY(count.value(QStringLiteral("TCP > ") + ioPeer) >= 2);
    QVERIFY(count.value(QStringLiteral("TCP < ") + ioPeer) >= 1);
    // The module's keyword is not the controllers' traffic.
    QVERIFY(!text.contains("10.66.0.14"));
    // Masked, in every spelling.
    QVERIFY(text.contains("** ** ** ** ** **"));
    // The password as text, as hex with blanks and as hex without. Both sides are put in upper
    // case, so hex in either case is found.
    for (const QByteArray &secret : {QByteArray("pump42"), QByteArray("70 75 6D 70 34 32"), QByteArray("70756D703432")})
        QVERIFY2(!text.toUpper().contains(secret.toUpper()), secret.constData());

    // A file that cannot be made: a local error before anything is sent.
    const Run refused = run({QStringLiteral("--traffic-log"), m_tmp.filePath(QStringLiteral("no/such/dir/t.log")),
                             QStringLiteral("search")});
    // The folder of the log does not exist, so this is a local error, and the message must name
    // the option at fault.
    QCOMPARE(refused.exit, 4);
    QVERIFY2(refused.err.startsWith("tarvexctl: ") && refused.err.contains("--traffic-log"), refused.err.constData());
}

// The test needs an event loop for its timed waits but no windows, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TestE2ECtl)
#include "tst_e2e_ctl.moc"
