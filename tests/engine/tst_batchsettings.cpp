// Basic settings written to several controllers in turn: what each write
// frame holds (the fields given over the device's own record), what each
// answer makes of a device, and that the next device waits for the one
// before it.

#include "FakeSocketFactory.h"
#include "TestFrames.h"

#include "BatchSettings.h"
#include "DeviceEngine.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Ends in 13 to match Mac3: deviceRecord() builds the static address from 10 plus the last MAC
// byte.
const QString Dev3 = QStringLiteral("10.66.0.13");
const Bytes6 Mac3{0xD8, 0xB0, 0x4C, 0, 0, 3};

const QByteArray AckReply = QByteArray::fromHex("ff01054b");
// Differs from AckReply in the last byte alone, so a reader that stops at the common start would
// take this error for an acknowledgement.
const QByteArray OtherErrReply = QByteArray::fromHex("ff010545");
const QByteArray PasswordReply = QByteArray::fromHex("ff010350");
const QByteArray CheckErrReply = QByteArray::fromHex("451f");

// The record a device answers a read with: static address, ports 1900/80,
// ID 7 of type 2.
DeviceParamRecord deviceRecord(const Bytes6 &mac, const QString &name)
{
    DeviceParamRecord r;
    r.ucFlags = DeviceParamRecord::StaticIPFlag;
    r.usLocationURLPort = strToBuf2(QStringLiteral("1900"));
    r.usHTTPServerPort = strToBuf2(QStringLiteral("80"));
    r.ulStaticIP = strToIpRev(QStringLiteral("10.66.0.") + QString::number(10 + mac[5]));
    r.ulGatewayIP = strToIpRev(QStringLiteral("10.66.0.1"));
    r.ulSubnetMask = strToIpRev(QStringLiteral("255.255.255.0"));
    strToFixedBuf(r.ucModName, name);
    // The same login as FLogin, so the record agrees with what the run sends.
    strToFixedBuf(r.username, QStringLiteral("admin"));
    strToFixedBuf(r.password, QStringLiteral("tesvo"));
    r.uiId = strToBuf2(QStringLiteral("7"));
    r.ucIdType = 2;
    r.ucUserMAC = mac;
    r.outputMax = 8;
    return r;
}

// The fields a row gives, written as "gateway=10.0.0.1;mask=..;dhcp=on".
BatchFields parseFields(const QString &text)
{
    // A key that is missing leaves its field unset, which is different from a key with nothing
    // after the equals sign: "mask=" gives a mask that is present and empty. An empty text gives
    // no field at all, and an unknown key is passed over.
    BatchFields f;
    for (const QString &item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = item.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first equals sign and trims nothing, so blanks in a row reach
        // the code under test.
        const QString value = item.section(QLatin1Char('='), 1);
        if (key == QLatin1String("dhcp"))
            f.dhcp = value == QLatin1String("on");
        else if (key == QLatin1String("gateway"))
            f.gateway = value;
        else if (key == QLatin1String("mask"))
            f.mask = value;
        else if (key == QLatin1String("http"))
            f.httpPort = value;
        else if (key == QLatin1String("upnp"))
            f.upnpPort = value;
        else if (key == QLatin1String("idtype"))
            f.idType = value;
    }
    return f;
}

// The basic settings a record holds, as one comparable line.
QString settingsLine(const DeviceParamRecord &r)
{
    // Goes through recordToBasicFields(), so a difference in any of the nine settings shows up as
    // readable text and not as bytes.
    const BasicFields f = recordToBasicFields(r);
    return QStringLiteral("%1 ip=%2 gw=%3 mask=%4 http=%5 upnp=%6 id=%7 type=%8 name=%9")
        .arg(f.ipType == 0 ? QStringLiteral("dhcp") : QStringLiteral("static"), f.staticIp, f.gateway, f.mask, f.http,
             f.upnp, f.devId, f.devType, f.devName);
}

} // namespace

Q_DECLARE_METATYPE(BatchDevice::Outcome)
Q_DECLARE_METATYPE(BatchFields::Field)

class TestBatchSettings : public QObject
{
    Q_OBJECT

private:
    // Each of these three is built on the one before, so the order of declaration matters: members
    // are destroyed in reverse, and the run must go before the engine and the engine before the
    // sockets.
    std::unique_ptr<FakeSocketFactory> FSockets;
    std::unique_ptr<DeviceEngine> FEngine;
    std::unique_ptr<BatchSettingsRun> FRun;
    const LogRecord FLogin = LogRecord::withCredentials(QStringLiteral("admin"), QStringLiteral("tesvo"));

    FakeUdpEndpoint &udp() { return *FSockets->Udp; }

    // Returns the id and not the list index, because the batch is given ids. A device without a
    // MAC is passed std::nullopt.
    quint64 addDevice(const QString &address, std::optional<Bytes6> mac, bool remote = false)
    {
        DeviceRecord r = FEngine->devices().newRecord();
        r.address = address;
        r.mac = mac;
        r.remote = remote;
        r.name = QStringLiteral("dev ") + address;
        const int index = FEngine->devices().add(std::move(r));
        return FEngine->devices().at(index).id;
    }

    // Turns ids into the entries a batch runs over, reading address, MAC and login from the
    // engine's list, so changes to the list have to be made before this call.
    QList<BatchDevice> targets(const QList<quint64> &ids) const
    {
        return BatchSettingsRun::devicesOf(FEngine->devices(), ids);
    }

    // The tests look at the result directly after this call, without running an event loop, so a
    // reply has to be handled within Inject().
    void answer(const QByteArray &bytes, const QString &peer)
    {
        udp().Inject(bytes, QHostAddress(peer), ParamPort);
    }

    // The last frame sent, as a device reads it.
    ParamFrame lastFrame()
    {
        // Falls back to an empty frame when nothing was sent or the bytes do not parse, so the
        // caller's comparison fails instead of reading past the end of the list.
        ParamFrame f;
        if (udp().Sent.isEmpty() || parseParamFrame(udp().Sent.last().Bytes, &f) != ParamFrameCheck::Ok)
            return ParamFrame{};
        return f;
    }

    // The record the last write frame leaves on a device that had before.
    DeviceParamRecord writtenOver(const DeviceParamRecord &before)
    {
        // Plays the device's part: the payload of the last write takes the place of the first
        // WritePrefixSize bytes and the rest stays. The payload must be exactly that long, or the
        // block changes its size and no longer has the layout of a record.
        QByteArray block = before.toBytes();
        block.replace(0, DeviceParamRecord::WritePrefixSize, lastFrame().payload);
        return *DeviceParamRecord::fromBytes(block);
    }

private slots:
    void init()
    {
        FSockets = std::make_unique<FakeSocketFactory>();
        FEngine = std::make_unique<DeviceEngine>(*FSockets);
        // Set before a test adds its devices; overlay() expects the read frame to carry this
        // password.
        FEngine->devices().setDefaultLogin(FLogin);
        QVERIFY(FEngine->discovery().open());
        FRun = std::make_unique<BatchSettingsRun>(FEngine->udpLink(), FEngine->discovery(), FEngine->config(),
                                                  FEngine->devices());
    }

    void cleanup()
    {
        // Taken down in the reverse order of init(), as each object uses the next one.
        FRun.reset();
        FEngine.reset();
        FSockets.reset();
    }

    // Only the fields given change; everything else goes back as the
    // device had it.
    void overlay_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("written");
        // The line for the untouched record of deviceRecord(); most rows replace just the part
        // they change, so a side effect on another setting fails the comparison.
        const QString base = QStringLiteral("static ip=10.66.0.11 gw=10.66.0.1 mask=255.255.255.0 http=80 upnp=1900 "
                                            "id=7 type=2 name=Hall");
        QTest::newRow("gateway and mask")
            << "gateway=10.66.0.254;mask=255.255.0.0"
            << "static ip=10.66.0.11 gw=10.66.0.254 mask=255.255.0.0 http=80 upnp=1900 id=7 type=2 name=Hall";
        // The blank after the address belongs to the search text and to its replacement, so the
        // fields stay separated.
        QTest::newRow("gateway alone") << "gateway=192.168.1.1"
                                       << QString(base).replace("gw=10.66.0.1 ", "gw=192.168.1.1 ");
        // Only the mode changes; address, gateway and mask stay in the record.
        QTest::newRow("dhcp on keeps the addresses") << "dhcp=on" << QString(base).replace("static ", "dhcp ");
        QTest::newRow("ports") << "http=8080;upnp=1901"
                               << QString(base).replace("http=80 upnp=1900", "http=8080 upnp=1901");
        // parseFields() keeps the blanks, so it is the batch itself that has to accept " 5 ".
        QTest::newRow("id type, blanks trimmed") << "idtype= 5 " << QString(base).replace("type=2", "type=5");
        // The device is static already, so switching DHCP off changes nothing and the mask is the
        // only difference.
        QTest::newRow("dhcp off, mask") << "dhcp=off;mask=255.0.0.0"
                                        << QString(base).replace("mask=255.255.255.0", "mask=255.0.0.0");
    }

    void overlay()
    {
        QFETCH(QString, fields);
        QFETCH(QString, written);
        const quint64 id = addDevice(Dev1, Mac1);
        QVERIFY(FRun->start(targets({id}), parseFields(fields)));
        // The read goes out within start(). The batch needs the device's present record before it
        // can write, since the write carries the fields that were not given as well.
        QCOMPARE(udp().Sent.size(), 1);
        QCOMPARE(lastFrame().command, quint8(UdpCmdReadParam));
        QCOMPARE(lastFrame().mac, Mac1);
        QCOMPARE(lastFrame().password, FLogin.password);

        const DeviceParamRecord before = deviceRecord(Mac1, QStringLiteral("Hall"));
        // The record is the answer awaited, and it sets off the write at once.
        answer(before.toBytes(), Dev1);
        QCOMPARE(udp().Sent.size(), 2);
        QCOMPARE(lastFrame().command, quint8(UdpCmdWriteParam));
        QCOMPARE(lastFrame().mac, Mac1);
        const DeviceParamRecord after = writtenOver(before);
        QCOMPARE(settingsLine(after), written);
        // Bytes outside the basic settings travel back unchanged.
        QCOMPARE(after.toBytes().mid(DeviceParamRecord::WritePrefixSize),
                 before.toBytes().mid(DeviceParamRecord::WritePrefixSize));

        // Watches from here on, so the one signal counted is the one the acknowledgement causes.
        QSignalSpy finished(FRun.get(), &BatchSettingsRun::finished);
        answer(AckReply, Dev1);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(FRun->devices().at(0).outcome, BatchDevice::Outcome::Written);
        QVERIFY(!FRun->isRunning());
        // The list holds what the device took, so the tile shows it.
        const DeviceRecord &stored = FEngine->devices().at(FEngine->devices().indexOfId(id));
        QVERIFY(stored.parameters);
        QCOMPARE(settingsLine(*stored.parameters), written);
    }

    // What the device's answers (or their absence) make of it. "-" is the
    // reply time-out; a row with no write reply ends at the read.
    void outcomes_data()
    {
        // One frame means that the run ended at the read, two that the write went out as well. The
        // refusal says more only where the outcome is CheckRefused.
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QByteArray>("readReply");
        QTest::addColumn<QByteArray>("writeReply");
        QTest::addColumn<BatchDevice::Outcome>("outcome");
        QTest::addColumn<BasicFieldsRefusal>("refusal");
        QTest::addColumn<int>("framesSent");
        const QString gw = QStringLiteral("gateway=10.66.0.254");
        const QByteArray rec = deviceRecord(Mac1, QStringLiteral("Hall")).toBytes();
        const QByteArray timeout("-");
        const BasicFieldsRefusal none = BasicFieldsRefusal::None;
        // The only row that ends as Written, and so the only one where the list takes over the new
        // gateway.
        QTest::newRow("acknowledged") << gw << rec << AckReply << BatchDevice::Outcome::Written << none << 2;
        QTest::newRow("password refused at the read")
            << gw << PasswordReply << QByteArray() << BatchDevice::Outcome::PasswordRejected << none << 1;
        QTest::newRow("password refused at the write")
            << gw << rec << PasswordReply << BatchDevice::Outcome::PasswordRejected << none << 2;
        QTest::newRow("no answer to the read") << gw << timeout << QByteArray() << BatchDevice::Outcome::NoAnswer
                                               << none << 1;
        QTest::newRow("no answer to the write") << gw << rec << timeout << BatchDevice::Outcome::NoAnswer << none << 2;
        // The same reply bytes are used at the read and at the write, to show that either step
        // ends the device with the same outcome.
        QTest::newRow("error status at the read") << gw << OtherErrReply << QByteArray()
                                                  << BatchDevice::Outcome::DeviceError << none << 1;
        QTest::newRow("error status at the write") << gw << rec << OtherErrReply << BatchDevice::Outcome::DeviceError
                                                   << none << 2;
        QTest::newRow("checksum error at the write") << gw << rec << CheckErrReply
                                                     << BatchDevice::Outcome::DeviceError << none << 2;
        // The device's UPnP port is 1900: the write's own check refuses an
        // equal HTTP port, and no write goes out.
        QTest::newRow("check refuses equal ports") << "http=1900" << rec << QByteArray()
                                                   << BatchDevice::Outcome::CheckRefused
                                                   << BasicFieldsRefusal::EqualPorts << 1;
    }

    void outcomes()
    {
        QFETCH(QString, fields);
        QFETCH(QByteArray, readReply);
        QFETCH(QByteArray, writeReply);
        QFETCH(BatchDevice::Outcome, outcome);
        QFETCH(BasicFieldsRefusal, refusal);
        QFETCH(int, framesSent);
        const quint64 id = addDevice(Dev1, Mac1);
        QSignalSpy finished(FRun.get(), &BatchSettingsRun::finished);
        QVERIFY(FRun->start(targets({id}), parseFields(fields)));
        // Feeds the two replies in the order the run asks for them: the first answers the read and
        // the second the write.
        for (const QByteArray &reply : {readReply, writeReply}) {
            if (reply.isEmpty())
                continue;
            // Reports the time-out directly to the link, so the test does not have to wait for a
            // timer.
            if (reply == "-")
                FEngine->udpLink().replyTimedOut();
            else
                answer(reply, Dev1);
        }
        // Exactly one signal for each way of ending; with one device in the batch, its end is also
        // the end of the run.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(udp().Sent.size(), framesSent);
        QCOMPARE(FRun->devices().at(0).outcome, outcome);
        QCOMPARE(FRun->devices().at(0).refusal, refusal);
        QCOMPARE(FRun->succeededCount(), outcome == BatchDevice::Outcome::Written ? 1 : 0);
        // The list holds the record the device sent; only an acknowledged
        // write puts the new values over it.
        const DeviceParamRecord before = deviceRecord(Mac1, QStringLiteral("Hall"));
        // Stands for a device without a record, which is the case where the read was never
        // answered with one.
        QString expected = QStringLiteral("none");
        if (outcome == BatchDevice::Outcome::Written)
            expected = settingsLine(writtenOver(before));
        else if (readReply == before.toBytes())
            expected = settingsLine(before);
        const DeviceRecord &stored = FEngine->devices().at(0);
        QCOMPARE(stored.parameters ? settingsLine(*stored.parameters) : QStringLiteral("none"), expected);
        if (outcome == BatchDevice::Outcome::Written)
            QVERIFY(expected.contains(QLatin1String("gw=10.66.0.254")));
    }

    // Three devices, the second with another password: each waits for the
    // one before; two are written, one refused.
    void threeDevicesInTurn()
    {
        // A braced list is evaluated from left to right, so the ids and the list positions both
        // follow Dev1, Dev2, Dev3.
        const QList<quint64> ids{addDevice(Dev1, Mac1), addDevice(Dev2, Mac2), addDevice(Dev3, Mac3)};
        QSignalSpy started(FRun.get(), &BatchSettingsRun::deviceStarted);
        QSignalSpy done(FRun.get(), &BatchSettingsRun::deviceFinished);
        QVERIFY(FRun->start(targets(ids), parseFields(QStringLiteral("gateway=10.66.0.254;mask=255.255.0.0"))));
        // A second start during a run is refused and must leave the first one alone: still one
        // device started, and the last frame is the one for Mac1.
        QVERIFY(!FRun->start(targets(ids), parseFields(QStringLiteral("gateway=10.66.0.2"))));
        QCOMPARE(started.size(), 1);
        QCOMPARE(lastFrame().mac, Mac1);
        answer(deviceRecord(Mac1, QStringLiteral("A")).toBytes(), Dev1);
        QCOMPARE(lastFrame().command, quint8(UdpCmdWriteParam));
        // A record of another device is not the one awaited.
        answer(deviceRecord(Mac2, QStringLiteral("B")).toBytes(), Dev2);
        // Still the read and the write of the first device: the foreign record neither ended that
        // device nor set off another write.
        QCOMPARE(udp().Sent.size(), 2);
        QCOMPARE(started.size(), 1);
        answer(AckReply, Dev1);
        // The acknowledgement ends the first device and starts the second in the same call, with
        // the read already sent.
        QCOMPARE(started.size(), 2);
        QCOMPARE(lastFrame().command, quint8(UdpCmdReadParam));
        QCOMPARE(lastFrame().mac, Mac2);
        // A refusal from another address is not this device's.
        answer(PasswordReply, Dev3);
        QCOMPARE(started.size(), 2);
        answer(PasswordReply, Dev2);
        // A refused password ends this device only, and the batch goes on with the third.
        QCOMPARE(started.size(), 3);
        QCOMPARE(lastFrame().mac, Mac3);
        answer(deviceRecord(Mac3, QStringLiteral("C")).toBytes(), Dev3);
        answer(AckReply, Dev3);

        QCOMPARE(done.size(), 3);
        // Two frames for the first device, one read for the refused second and two for the third:
        // 2 + 1 + 2 = 5.
        QCOMPARE(udp().Sent.size(), 5);
        QVERIFY(!FRun->isRunning());
        QCOMPARE(FRun->succeededCount(), 2);
        const QList<BatchDevice> &r = FRun->devices();
        QCOMPARE(r.at(0).outcome, BatchDevice::Outcome::Written);
        QCOMPARE(r.at(1).outcome, BatchDevice::Outcome::PasswordRejected);
        QCOMPARE(r.at(2).outcome, BatchDevice::Outcome::Written);
        QCOMPARE(r.at(1).mac, std::optional<Bytes6>(Mac2));
        QCOMPARE(r.at(1).address, Dev2);
        // The first argument of deviceFinished is the position in the batch, so the second signal
        // carries 1.
        QCOMPARE(done.at(1).at(0).toInt(), 1);
    }

    // Cancel ends the batch after the device in hand; nothing more is sent.
    void cancelAfterTheCurrentDevice()
    {
        const QList<quint64> ids{addDevice(Dev1, Mac1), addDevice(Dev2, Mac2), addDevice(Dev3, Mac3)};
        QSignalSpy finished(FRun.get(), &BatchSettingsRun::finished);
        QVERIFY(FRun->start(targets(ids), parseFields(QStringLiteral("mask=255.255.0.0"))));
        answer(deviceRecord(Mac1, QStringLiteral("A")).toBytes(), Dev1);
        // Comes while the write of the first device is out and not yet answered. Its result still
        // counts, so the run may not finish here.
        FRun->cancel();
        QCOMPARE(finished.size(), 0);
        answer(AckReply, Dev1);
        QCOMPARE(finished.size(), 1);
        // The read and the write of the first device. A third frame would be a read for the
        // second, which the cancel has to prevent.
        QCOMPARE(udp().Sent.size(), 2);
        QCOMPARE(FRun->devices().at(0).outcome, BatchDevice::Outcome::Written);
        QCOMPARE(FRun->devices().at(1).outcome, BatchDevice::Outcome::Cancelled);
        QCOMPARE(FRun->devices().at(2).outcome, BatchDevice::Outcome::Cancelled);
    }

    // A remote device or one without MAC gets no frame; the batch goes on.
    void devicesWithoutMacAreSkipped()
    {
        const QList<quint64> ids{addDevice(QStringLiteral("192.168.5.5"), std::nullopt, true),
                                 addDevice(Dev2, std::nullopt), addDevice(Dev1, Mac1)};
        QVERIFY(FRun->start(targets(ids), parseFields(QStringLiteral("mask=255.255.0.0"))));
        // Both devices without a MAC are passed over within start(), so the first frame is already
        // the read for the third.
        QCOMPARE(udp().Sent.size(), 1);
        QCOMPARE(lastFrame().mac, Mac1);
        QCOMPARE(FRun->devices().at(0).outcome, BatchDevice::Outcome::NotController);
        QCOMPARE(FRun->devices().at(1).outcome, BatchDevice::Outcome::NotController);
        // Its read has been sent but not answered, so this device has no outcome yet.
        QCOMPARE(FRun->devices().at(2).outcome, BatchDevice::Outcome::Pending);
    }

    void devicesOfFollowsTheList()
    {
        const quint64 a = addDevice(Dev1, Mac1);
        const quint64 b = addDevice(Dev2, Mac2);
        // Index 1 is the second device added, b. The login set here must turn up in the batch
        // entry in place of the default one.
        FEngine->devices().update(1, [](DeviceRecord &r) {
            r.login = LogRecord::withCredentials(QStringLiteral("boss"), QStringLiteral("pump42"));
        });
        // The result keeps the order of the ids given, b before a, although the list has them the
        // other way round. The unknown id 9999 is dropped without leaving a gap.
        const QList<BatchDevice> t = targets({b, 9999, a});
        QCOMPARE(t.size(), 2);
        QCOMPARE(t.at(0).id, b);
        // Compares the password in the form LogRecord stores it. The empty user name here means
        // that this form must not depend on the user.
        QCOMPARE(t.at(0).login.password, LogRecord::withCredentials(QString(), QStringLiteral("pump42")).password);
        QCOMPARE(t.at(1).address, Dev1);
        QCOMPARE(t.at(1).name, QStringLiteral("dev 10.66.0.11"));
    }

    // Fields of the wrong form stop the batch before any frame.
    void badFields_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<BatchFields::Field>("bad");
        // No field is bad, yet badFields() expects start() to refuse: a batch with nothing to
        // change is an error of its own.
        QTest::newRow("nothing given") << "" << BatchFields::Field::None;
        QTest::newRow("gateway three parts") << "gateway=10.0.1" << BatchFields::Field::Gateway;
        QTest::newRow("gateway over 255") << "gateway=10.0.1.256" << BatchFields::Field::Gateway;
        QTest::newRow("mask letters") << "gateway=10.0.0.1;mask=255.x.0.0" << BatchFields::Field::Mask;
        // An empty mask was given and is wrong, whereas a mask that is not given at all is simply
        // left as it is on the device.
        QTest::newRow("mask empty") << "mask=" << BatchFields::Field::Mask;
        QTest::newRow("http zero") << "http=0" << BatchFields::Field::HttpPort;
        // One above the largest 16-bit port; the row before covers the lower end with 0.
        QTest::newRow("upnp too big") << "upnp=65536" << BatchFields::Field::UpnpPort;
        // One above what a byte holds, so the value would become 0 if it were cut down without a
        // check.
        QTest::newRow("id type over a byte") << "idtype=256" << BatchFields::Field::IdType;
        QTest::newRow("id type negative") << "idtype=-1" << BatchFields::Field::IdType;
    }

    void badFields()
    {
        QFETCH(QString, fields);
        QFETCH(BatchFields::Field, bad);
        const BatchFields f = parseFields(fields);
        QCOMPARE(f.firstBadField(), bad);
        // The device itself is a valid target, so the refusal can only come from the fields.
        QVERIFY(!FRun->start(targets({addDevice(Dev1, Mac1)}), f));
        QVERIFY(!FRun->isRunning());
        // Not even the read may go out, so a wrong field leaves the device untouched.
        QCOMPARE(udp().Sent.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBatchSettings)
#include "tst_batchsettings.moc"
