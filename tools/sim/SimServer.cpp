/*
 * Runs the simulated device on real sockets: it takes in UDP datagrams and TCP data, lets the
 * device model or the upgrade receiver decide the answer, and sends it with the delays, splits and
 * faults the options ask for. start() opens the ports; from then on signals and timers drive the
 * work. Each TCP connection has its own TSimConnection with buffer, reply queue and timers, while
 * device and log are shared. I/O and upgrade replies meet in queueReply() and leave through
 * sendNext() one at a time; garbage and pushed counts bypass that queue.
 */
#include "SimServer.h"

#include "protocol/udpframes.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

namespace {

QString peerText(const QHostAddress &address, quint16 port)
{
    QHostAddress a = address;
    bool isV4 = false;
    const quint32 v4 = a.toIPv4Address(&isV4);
    if (isV4)
        a = QHostAddress(v4);
    return QStringLiteral("%1:%2").arg(a.toString()).arg(port);
}

} // namespace

// The peer text is taken now, because a socket no longer reports its peer address after it has
// disconnected and the log still needs it then.
TSimConnection::TSimConnection(QTcpSocket *s, bool isUpgrade, QObject *parent)
    : QObject(parent), socket(s), upgrade(isUpgrade), sendTimer(new QTimer(this)), quietTimer(new QTimer(this)),
      faultTimer(new QTimer(this)), peer(peerText(s->peerAddress(), s->peerPort()))
{
    // The connection owns the socket from here on, so deleting the connection also deletes the
    // socket and the three timers.
    s->setParent(this);
    // The send and quiet timers fire once per start. faultTimer is left repeating, as its faults
    // run tick after tick.
    sendTimer->setSingleShot(true);
    quietTimer->setSingleShot(true);
}

// True when the machine has at least one IPv4 address besides loopback and each of them lies in
// one of the two test subnets. IPv6 addresses are not looked at. A single address elsewhere gives
// false, and so does a machine with loopback alone.
bool OnlyTestLanAddresses()
{
    const QPair<QHostAddress, int> lan = QHostAddress::parseSubnet(QLatin1String(TestLanSubnet));
    const QPair<QHostAddress, int> lan2 = QHostAddress::parseSubnet(QLatin1String(TestLanSubnet2));
    bool any = false;
    const auto all = QNetworkInterface::allAddresses();
    for (const QHostAddress &a : all) {
        if (a.isLoopback() || a.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        if (!a.isInSubnet(lan) && !a.isInSubnet(lan2))
            return false;
        any = true;
    }
    return any;
}

// Copies the options and builds the device from them; no socket is opened before start().
TSimServer::TSimServer(const TSimOptions &options, QObject *parent)
    : QObject(parent), m_options(options), m_device(options.device)
{
}

TSimServer::~TSimServer()
{
    m_log.event(QStringLiteral("stopped"));
    // Standard input is not ours to close, so the descriptor is closed only if openControl()
    // opened the FIFO itself. The FIFO stays on disk and can be used again by the next start.
    if (m_controlOwnsFd && m_controlFd >= 0)
        ::close(m_controlFd);
}

QString TSimServer::banner() const
{
    const TSimConfig &d = m_device.config();
    if (!m_options.moduleName.isEmpty())
        return QStringLiteral("tarvex-sim: module \"%1\" %2 at %3, UDP %4")
            .arg(m_options.moduleName, macToEditStr(d.mac), ipToStr(d.ip)).arg(ModulePort);
    return QStringLiteral("tarvex-sim: \"%1\" %2 at %3, UDP %4, I/O TCP %5, upgrade TCP %6")
        .arg(d.name, macToEditStr(d.mac), ipToStr(d.ip))
        .arg(ParamPort)
        .arg(m_options.gpioPort)
        .arg(UpgradePort);
}

// Opens the log, then the sockets, then the control channel, and stops at the first failure. error
// must point to a string, because the helpers write their messages through it. Sockets already
// opened are children of the server and go with it.
bool TSimServer::start(QString *error)
{
    if (!m_log.open(m_options.logFile, error))
        return false;

    const auto bindUdp = [&](QUdpSocket *&socket, quint16 port) {
        socket = new QUdpSocket(this);
        if (!socket->bind(QHostAddress::AnyIPv4, port)) {
            *error = QStringLiteral("UDP port %1: %2").arg(port).arg(socket->errorString());
            return false;
        }
        return true;
    };
    const auto listen = [&](QTcpServer *&server, quint16 port, bool upgrade) {
        server = new QTcpServer(this);
        if (!server->listen(QHostAddress::AnyIPv4, port)) {
            *error = QStringLiteral("TCP port %1: %2").arg(port).arg(server->errorString());
            return false;
        }
        // server is a reference to a member, but the handler captures a copy of the pointer, so it
        // stays valid after this helper has returned.
        connect(server, &QTcpServer::newConnection, this, [this, server, upgrade] { onNewConnection(server, upgrade); });
        return true;
    };

    // The two modes exclude each other: a module binds ModulePort alone, so the parameter, I/O and
    // upgrade sockets are not created.
    if (!m_options.moduleName.isEmpty()) {
        if (!bindUdp(m_module, ModulePort))
            return false;
        connect(m_module, &QUdpSocket::readyRead, this, &TSimServer::onModuleDatagrams);
    } else {
        if (!bindUdp(m_param, ParamPort) || !listen(m_gpio, m_options.gpioPort, false)
            || !listen(m_upgrade, UpgradePort, true))
            return false;
        connect(m_param, &QUdpSocket::readyRead, this, &TSimServer::onParamDatagrams);
    }

    if (m_options.flipInputEveryMs > 0) {
        m_flipTimer = new QTimer(this);
        m_flipTimer->setInterval(m_options.flipInputEveryMs);
        connect(m_flipTimer, &QTimer::timeout, this, &TSimServer::flipInput);
        m_flipTimer->start();
    }
    if (!m_options.control.isEmpty() && !openControl(error))
        return false;
    // Written last, so the banner in the log tells a waiting test that the ports and the control
    // channel are ready.
    m_log.event(banner());
    return true;
}

// ---- UDP -------------------------------------------------------------------

void TSimServer::onParamDatagrams()
{
    // Drains everything pending, because readyRead is not repeated for datagrams left unread.
    while (m_param->hasPendingDatagrams()) {
        const QNetworkDatagram dg = m_param->receiveDatagram();
        const QByteArray data = dg.data();
        const QHostAddress from = dg.senderAddress();
        const quint16 port = quint16(dg.senderPort());
        const QString peer = peerText(from, port);
        // A muted request is logged but not passed to the device, so it cannot change any state.
        if (m_options.muteUdp) {
            m_log.frame(QStringLiteral("udp"), QStringLiteral("in"), ParamPort, peer, MaskedParamRequestHex(data),
                        QStringLiteral("not answered (--mute-udp)"));
            continue;
        }
        // The device acts on the request before anything is sent. Its restart flag travels with
        // the reply, so that connections drop after the reply has left and not before.
        const TSimAnswer a = m_device.paramDatagram(data);
        m_log.frame(QStringLiteral("udp"), QStringLiteral("in"), ParamPort, peer, MaskedParamRequestHex(data), a.meaning);
        if (!a.reply.isEmpty())
            sendDatagram(m_param, a.reply, from, port, a.replyMeaning, a.restart);
    }
}

void TSimServer::onModuleDatagrams()
{
    while (m_module->hasPendingDatagrams()) {
        const QNetworkDatagram dg = m_module->receiveDatagram();
        const QByteArray data = dg.data();
        const QHostAddress from = dg.senderAddress();
        const quint16 port = quint16(dg.senderPort());
        // Worked out even when muted, since an empty reply is how a datagram without the keyword
        // is recognised for the log.
        const QByteArray reply = ModuleReply(data, m_device.config().ip, m_device.config().mac, m_options.moduleName);
        const bool answer = !reply.isEmpty() && !m_options.muteUdp;
        m_log.frame(QStringLiteral("udp"), QStringLiteral("in"), ModulePort, peerText(from, port), HexText(data),
                    reply.isEmpty() ? QStringLiteral("not the discovery keyword, ignored")
                    : answer        ? QStringLiteral("discovery keyword")
                                    : QStringLiteral("discovery keyword, not answered (--mute-udp)"));
        if (answer)
            sendDatagram(m_module, reply, from, port, QStringLiteral("module reply \"%1\"").arg(QString::fromLatin1(reply)), false);
    }
}

void TSimServer::sendDatagram(QUdpSocket *socket, const QByteArray &bytes, const QHostAddress &to, quint16 port,
                              const QString &meaning, bool restart)
{
    // Everything is captured by value because with --slow the lambda runs after the caller's
    // datagram and its address are gone.
    const auto send = [this, socket, bytes, to, port, meaning, restart] {
        socket->writeDatagram(bytes, to, port);
        // A reply as long as a parameter record is logged through the masking helper, so that its
        // hex text does not show the password.
        const QString hex = bytes.size() == DeviceParamRecord::Size ? MaskedRecordHex(bytes) : HexText(bytes);
        m_log.frame(QStringLiteral("udp"), QStringLiteral("out"), socket->localPort(), peerText(to, port), hex, meaning);
        if (restart)
            dropConnections();
    };
    // With this as context object, a delayed send is dropped if the server is destroyed first.
    if (m_options.slowMs > 0)
        QTimer::singleShot(m_options.slowMs, this, send);
    else
        send();
}

// ---- TCP -------------------------------------------------------------------

void TSimServer::onNewConnection(QTcpServer *server, bool upgrade)
{
    // One signal can stand for several waiting connections, so the loop takes them all.
    while (QTcpSocket *s = server->nextPendingConnection()) {
        // Turns off the joining of small writes in TCP, which could otherwise merge the pieces of
        // a split reply or two short replies.
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto *c = new TSimConnection(s, upgrade, this);
        m_connections.append(c);
        const quint16 port = upgrade ? UpgradePort : m_options.gpioPort;
        m_log.event(QStringLiteral("TCP %1: connection from %2").arg(port).arg(c->peer));
        // c is the context of these handlers, so they are disconnected automatically when the
        // connection is deleted.
        connect(c->sendTimer, &QTimer::timeout, c, [this, c] { sendNext(c); });
        connect(c->quietTimer, &QTimer::timeout, c, [this, c] { onUpgradeQuiet(c); });
        connect(s, &QTcpSocket::readyRead, c, [this, c] {
            if (c->upgrade)
                onUpgradeData(c);
            else
                onIOData(c);
        });
        connect(s, &QTcpSocket::disconnected, c, [this, c, port] {
            m_log.event(QStringLiteral("TCP %1: %2 disconnected").arg(port).arg(c->peer));
            // deleteLater() frees c on a later turn of the event loop; the timers are stopped now
            // so that none fires on a closed connection in between.
            c->sendTimer->stop();
            c->quietTimer->stop();
            c->faultTimer->stop();
            m_connections.removeAll(c);
            c->deleteLater();
        });
        // The faults belong to the I/O port; upgrade connections have their own in
        // handleUpgradeStep().
        if (!upgrade)
            startFaults(c);
    }
}

void TSimServer::startFaults(TSimConnection *c)
{
    // Garbage takes precedence: when both options are given, no counts are pushed.
    if (m_options.garbageTcpBytes > 0) {
        // Chunks a few milliseconds apart: a steady stream, not one burst.
        connect(c->faultTimer, &QTimer::timeout, c, [this, c] { sendGarbage(c); });
        c->faultTimer->start(5);
    } else if (!m_options.pushCounts.isEmpty()) {
        connect(c->faultTimer, &QTimer::timeout, c, [this, c] { pushCounts(c); });
        c->faultTimer->start(m_options.pushEveryMs);
    }
}

void TSimServer::sendGarbage(TSimConnection *c)
{
    constexpr qint64 Chunk = 4096;
    // The last chunk is cut to what remains: 10000 bytes go out as 4096, 4096 and 1808. The tick
    // after that finds 0 left, stops the timer and logs the total.
    const qint64 size = qMin(Chunk, m_options.garbageTcpBytes - c->garbageSent);
    if (size <= 0 || c->socket->state() != QAbstractSocket::ConnectedState) {
        c->faultTimer->stop();
        m_log.event(QStringLiteral("TCP %1: garbage to %2 ended after %3 bytes (--garbage-tcp)")
                        .arg(m_options.gpioPort).arg(c->peer).arg(c->garbageSent));
        return;
    }
    // A xorshift stream: random enough to hit every code, cheap at this rate.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) {
        // The state lives in the server, so the stream carries on from chunk to chunk and across
        // connections. It must not be zero, as these shifts would then yield zeros for good.
        m_garbageSeed ^= m_garbageSeed << 13;
        m_garbageSeed ^= m_garbageSeed >> 17;
        m_garbageSeed ^= m_garbageSeed << 5;
        bytes[i] = char(m_garbageSeed & 0xFF);
    }
    // Only what the socket takes counts; a full send buffer slows the stream down.
    if (c->socket->bytesToWrite() < 4 * Chunk) {
        c->socket->write(bytes);
        c->garbageSent += size;
    }
}

void TSimServer::pushCounts(TSimConnection *c)
{
    // The timer ends itself at the limit or once the socket is no longer connected.
    if (c->pushesSent >= MaxPushesPerConnection || c->socket->state() != QAbstractSocket::ConnectedState) {
        c->faultTimer->stop();
        return;
    }
    // The remainder walks through the list in turn: with two replies, pushes 0, 1, 2, 3 send the
    // first, second, first, second. startFaults() has made sure that the list is not empty.
    const QByteArray &reply = m_options.pushCounts.at(c->pushesSent % m_options.pushCounts.size());
    ++c->pushesSent;
    // Written straight to the socket, past the reply queue, so a push waits for neither --slow nor
    // --reply-gap and can fall between two queued answers.
    c->socket->write(reply);
    c->socket->flush();
    m_log.frame(QStringLiteral("tcp"), QStringLiteral("out"), c->socket->localPort(), c->peer, HexText(reply),
                QStringLiteral("counts %1/%2/%3 pushed unasked (--push-counts)")
                    .arg(quint8(reply.at(1))).arg(quint8(reply.at(2))).arg(quint8(reply.at(3))));
}

void TSimServer::onIOData(TSimConnection *c)
{
    // TCP keeps no message borders, so bytes are gathered per connection and a request may be
    // completed by a later read.
    c->buffer.append(c->socket->readAll());
    const QList<QByteArray> requests = TakeIORequests(c->buffer);
    for (const QByteArray &r : requests) {
        // Requests are still taken apart and logged, but the device does not see them and its
        // state stays as it is.
        if (m_options.muteTcp || m_options.garbageTcpBytes > 0) {
            m_log.frame(QStringLiteral("tcp"), QStringLiteral("in"), m_options.gpioPort, c->peer, HexText(r),
                        m_options.muteTcp ? QStringLiteral("not answered (--mute-tcp)")
                                          : QStringLiteral("not answered (--garbage-tcp)"));
            continue;
        }
        const TSimAnswer a = m_device.ioRequest(r);
        m_log.frame(QStringLiteral("tcp"), QStringLiteral("in"), m_options.gpioPort, c->peer, HexText(r), a.meaning);
        queueReply(c, a.reply, a.replyMeaning);
    }
}

void TSimServer::onUpgradeData(TSimConnection *c)
{
    // New data and silence both end in handleUpgradeStep(), so blocks are logged, checked and
    // acknowledged the same way whichever completed them.
    handleUpgradeStep(c, c->receiver.feed(c->socket->readAll()));
}

void TSimServer::onUpgradeQuiet(TSimConnection *c)
{
    handleUpgradeStep(c, c->receiver.quiet());
}

// The order of the steps counts: log what came in, stop on an error, apply the faults, deal with a
// finished image, queue the replies, and last set the quiet timer for the next block.
void TSimServer::handleUpgradeStep(TSimConnection *c, const TUpgradeStep &step)
{
    for (const TUpgradeTrace &t : step.received) {
        m_log.frame(QStringLiteral("tcp"), QStringLiteral("in"), UpgradePort, c->peer, HexText(t.bytes),
                    m_options.muteTcp ? t.meaning + QStringLiteral(", not answered (--mute-tcp)") : t.meaning);
    }
    if (!step.error.isEmpty()) {
        m_log.event(QStringLiteral("upgrade from %1 broken: %2; closing").arg(c->peer, step.error));
        c->quietTimer->stop();
        c->socket->disconnectFromHost();
        return;
    }
    const int blocks = c->receiver.blocksReceived();
    // The test on step.received keeps a step without a new block from setting off the fault. If
    // both faults are set to the same count, this one comes first and wins.
    if (m_options.upgradeVanishAfter > 0 && blocks >= m_options.upgradeVanishAfter && !step.received.isEmpty()) {
        m_log.event(QStringLiteral("upgrade from %1: vanishing after %2 blocks (--upgrade-vanish-after)").arg(c->peer).arg(blocks));
        // No clean-up, no close of our own: the kernel ends the connections as
        // it does for a device that lost its power.
        ::_exit(0);
    }
    // Returns before the replies are queued, so the block that reached the limit gets no
    // acknowledgement.
    if (m_options.upgradeDropAfter > 0 && blocks >= m_options.upgradeDropAfter && !step.received.isEmpty()) {
        m_log.event(QStringLiteral("upgrade from %1: closing after %2 blocks (--upgrade-drop-after)").arg(c->peer).arg(blocks));
        c->quietTimer->stop();
        c->socket->disconnectFromHost();
        return;
    }
    if (step.finished) {
        // The file is in place before the last acknowledgement leaves, so a
        // tool that sees the acknowledgement finds the image.
        const QByteArray image = c->receiver.image();
        const TImageCheck check = CheckWebImage(image);
        // A rejected image is logged and not saved; the replies of this step are queued below
        // either way.
        if (!check.ok()) {
            m_log.event(QStringLiteral("upgrade image of %1 bytes rejected: %2").arg(image.size()).arg(check.error));
        } else {
            QStringList files;
            for (const TImageFile &f : check.files)
                files << QStringLiteral("%1 (%2)").arg(f.name).arg(f.size);
            QString written;
            if (!m_options.imageOut.isEmpty()) {
                // QSaveFile writes to a temporary file and puts it in place on commit(), so a
                // reader does not meet half an image and a failed write leaves an older file
                // intact.
                QSaveFile out(m_options.imageOut);
                if (out.open(QIODevice::WriteOnly) && out.write(image) == image.size() && out.commit())
                    written = QStringLiteral(", written to %1").arg(m_options.imageOut);
                else
                    written = QStringLiteral(", could not write %1: %2").arg(m_options.imageOut, out.errorString());
            }
            m_log.event(QStringLiteral("upgrade image of %1 bytes accepted: %2%3")
                            .arg(image.size()).arg(files.join(QStringLiteral(", ")), written));
        }
    }
    if (!m_options.muteTcp) {
        for (const TUpgradeTrace &t : step.replies)
            queueReply(c, t.bytes, t.meaning);
    }
    // start() on a running timer begins again, so the silence is measured from the latest data and
    // not from the start of the block.
    if (c->receiver.waitingForQuiet())
        c->quietTimer->start(m_options.blockQuietMs);
    else
        c->quietTimer->stop();
}

void TSimServer::queueReply(TSimConnection *c, const QByteArray &reply, const QString &meaning)
{
    if (reply.isEmpty())
        return;
    // A reply of 4 bytes becomes pieces of 1 and 3; a single byte cannot be split and goes out
    // whole.
    if (m_options.splitReply && reply.size() > 1) {
        c->queue.append({reply.left(1), meaning + QStringLiteral(" (piece 1 of 2)")});
        c->queue.append({reply.mid(1), meaning + QStringLiteral(" (piece 2 of 2)")});
    } else {
        c->queue.append({reply, meaning});
    }
    // A running timer means that a delay or gap is in progress. The reply waits in the queue and
    // the timer sends it, which keeps the order.
    if (c->sendTimer->isActive())
        return;
    if (m_options.slowMs > 0)
        c->sendTimer->start(m_options.slowMs);
    else
        sendNext(c);
}

void TSimServer::sendNext(TSimConnection *c)
{
    if (c->queue.isEmpty())
        return;
    // Taken from the queue even if the socket is no longer connected, in which case the reply is
    // dropped without a log line.
    const TSimConnection::Pending p = c->queue.takeFirst();
    if (c->socket->state() == QAbstractSocket::ConnectedState) {
        c->socket->write(p.bytes);
        c->socket->flush();
        m_log.frame(QStringLiteral("tcp"), QStringLiteral("out"), c->socket->localPort(), c->peer, HexText(p.bytes), p.meaning);
    }
    // Keep the next reply apart even when its request is still to come, so
    // the tool reads each reply in its own receive event.
    if (!c->queue.isEmpty() || m_options.replyGapMs > 0)
        c->sendTimer->start(m_options.replyGapMs);
}

void TSimServer::dropConnections()
{
    // Works on a copy, because the disconnected handler removes entries from m_connections and may
    // run during this loop. A QPointer that has become null is skipped.
    const auto list = m_connections;
    for (const QPointer<TSimConnection> &c : list) {
        if (c)
            c->socket->disconnectFromHost();
    }
    m_log.event(QStringLiteral("restarted: %1").arg(m_device.stateText()));
}

// ---- local controls --------------------------------------------------------

void TSimServer::flipInput()
{
    if (m_device.inputs() == 0)
        return;
    // Wraps round before use: with 3 inputs, the step after input 3 finds 4 here and goes back to
    // 1.
    if (m_flipNext > m_device.inputs())
        m_flipNext = 1;
    m_device.toggleInput(m_flipNext);
    m_log.event(QStringLiteral("input %1 %2 (--flip-input-every)")
                    .arg(m_flipNext)
                    .arg(m_device.input(m_flipNext) ? QStringLiteral("ON") : QStringLiteral("OFF")));
    ++m_flipNext;
}

bool TSimServer::openControl(QString *error)
{
    if (m_options.control == QLatin1String("-")) {
        m_controlFd = STDIN_FILENO;
        // Asks whether descriptor 0 is open at all, since the program can be started with standard
        // input closed.
        if (::fcntl(m_controlFd, F_GETFD) < 0) {
            *error = QStringLiteral("--control -: there is no standard input");
            return false;
        }
    } else {
        const QByteArray path = QFile::encodeName(m_options.control);
        struct stat st {};
        // An existing FIFO is used as it is, a missing one is made with access for its owner
        // alone, and anything else at that path is refused so that an ordinary file is not taken
        // for a control channel.
        if (::stat(path.constData(), &st) != 0) {
            if (::mkfifo(path.constData(), 0600) != 0) {
                *error = QStringLiteral("--control: cannot make FIFO %1: %2").arg(m_options.control, qt_error_string(errno));
                return false;
            }
        } else if (!S_ISFIFO(st.st_mode)) {
            *error = QStringLiteral("--control: %1 exists and is not a FIFO").arg(m_options.control);
            return false;
        }
        // Read and write: the FIFO never reports end of file when a writer leaves.
        m_controlFd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (m_controlFd < 0) {
            *error = QStringLiteral("--control: cannot open %1: %2").arg(m_options.control, qt_error_string(errno));
            return false;
        }
        // Set after the open has succeeded; it tells the destructor to close this descriptor.
        m_controlOwnsFd = true;
    }
    m_controlNotifier = new QSocketNotifier(m_controlFd, QSocketNotifier::Read, this);
    connect(m_controlNotifier, &QSocketNotifier::activated, this, &TSimServer::onControlReadable);
    return true;
}

void TSimServer::onControlReadable()
{
    char buf[512];
    // Reads what is there, at most 512 bytes, and returns to the event loop; the notifier fires
    // again if more is waiting.
    const ssize_t n = ::read(m_controlFd, buf, sizeof buf);
    if (n <= 0) {
        // At end of input the descriptor stays readable, so an enabled notifier would fire without
        // pause. EAGAIN and EINTR are passing conditions and leave it on.
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            m_controlNotifier->setEnabled(false);   // end of input: keep running without controls
        return;
    }
    m_controlBuffer.append(buf, n);
    qsizetype nl;
    // One read can bring several commands or part of one. Complete lines are run in order and the
    // rest stays in the buffer. Text is decoded a whole line at a time, so a character split
    // between two reads stays intact.
    while ((nl = m_controlBuffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_controlBuffer.left(nl)).trimmed();
        m_controlBuffer.remove(0, nl + 1);
        if (line.isEmpty())
            continue;
        bool quit = false;
        const QString answer = RunSimCommand(m_device, line, &quit);
        m_log.event(QStringLiteral("control \"%1\": %2").arg(line, answer));
        fprintf(stdout, "%s\n", qPrintable(answer));
        // Output to a pipe is buffered in blocks, so without the flush a test waiting for the
        // answer might not see it.
        fflush(stdout);
        // The signal asks the owner to stop; the loop itself goes on with the lines that remain.
        if (quit)
            emit quitRequested();
    }
    // A line without an end is not a command; keep the buffer bounded.
    if (m_controlBuffer.size() > 4096)
        m_controlBuffer.clear();
}

} // namespace sim
