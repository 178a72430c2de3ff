/*
 * Runs one libmosquitto client without a thread of its own. Socket notifiers and a one-second
 * timer call the library's read, write and housekeeping functions, and their results go through
 * afterLoop(), which notices a closed socket and adjusts what is watched. The library calls back
 * into the static on... functions from inside those calls; they note state and emit signals, but
 * leave the tear-down to afterLoop() and lost(). m_active spans the time from connectToBroker() to
 * the loss or the wanted disconnect, while m_connected is true only once the broker has accepted.
 */
#include "MosquittoClient.h"

#include <QSocketNotifier>

#include <mosquitto.h>

namespace {

QString libraryError(int rc)
{
    return QString::fromUtf8(mosquitto_strerror(rc));
}

QByteArray localFile(const QString &path)
{
    return path.isEmpty() ? QByteArray() : path.toLocal8Bit();
}

// The library reads null as "not given", whereas an empty string would be taken for a file name.
// The pointer is valid only as long as the byte array lives.
const char *orNull(const QByteArray &bytes)
{
    return bytes.isEmpty() ? nullptr : bytes.constData();
}

} // namespace

void MosquittoClient::initLibrary()
{
    mosquitto_lib_init();
}

void MosquittoClient::cleanupLibrary()
{
    mosquitto_lib_cleanup();
}

// Failures are kept in m_setupError instead of thrown: isValid() reports them, and
// connectToBroker() refuses to start while one is set. The last argument of mosquitto_new comes
// back as "self" in the callbacks.
MosquittoClient::MosquittoClient(const Options &options, QObject *parent) : MqttClient(parent), m_options(options)
{
    const QByteArray id = options.clientId.toUtf8();
    // A clean session: after a reconnect the broker delivers no command a
    // second time.
    m_mosq = mosquitto_new(id.constData(), true, this);
    if (!m_mosq) {
        m_setupError = QStringLiteral("libmosquitto could not make a client");
        return;
    }
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // Commands and states are small packets each: none may wait for the
    // acknowledgement of the one before.
    mosquitto_int_option(m_mosq, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_callback_set(m_mosq, &MosquittoClient::onConnect);
    mosquitto_disconnect_callback_set(m_mosq, &MosquittoClient::onDisconnect);
    mosquitto_message_callback_set(m_mosq, &MosquittoClient::onMessage);
    mosquitto_log_callback_set(m_mosq, &MosquittoClient::onLog);
    if (!options.username.isEmpty()) {
        const QByteArray user = options.username.toUtf8();
        const QByteArray password = options.password.toUtf8();
        // A null password sends the user name alone; one that is empty but not null is sent as an
        // empty password.
        mosquitto_username_pw_set(m_mosq, user.constData(), options.password.isNull() ? nullptr : password.constData());
    }
    if (options.tls) {
        const QByteArray ca = localFile(options.caFile);
        const QByteArray cert = localFile(options.clientCert);
        const QByteArray key = localFile(options.clientKey);
        int rc = MOSQ_ERR_SUCCESS;
        if (ca.isEmpty()) {
            // Without a CA file the system's store is used. A client certificate still has to go
            // through mosquitto_tls_set, which demands a CA file or directory, hence the directory
            // given there.
            rc = mosquitto_int_option(m_mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
            if (rc == MOSQ_ERR_SUCCESS && !cert.isEmpty())
                rc = mosquitto_tls_set(m_mosq, nullptr, "/etc/ssl/certs", cert.constData(), key.constData(), nullptr);
        } else {
            rc = mosquitto_tls_set(m_mosq, ca.constData(), nullptr, orNull(cert), orNull(key), nullptr);
        }
        // The steps run only while rc is still success, so m_setupError names the first one that
        // failed.
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_tls_insecure_set(m_mosq, options.insecure);
        if (rc == MOSQ_ERR_SUCCESS && !options.insecure)
            rc = mosquitto_tls_opts_set(m_mosq, 1, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS)
            m_setupError = QStringLiteral("TLS set-up: %1").arg(libraryError(rc));
    }
    m_miscTimer.setInterval(1000);
    // The timer is only set up here; connectToBroker() starts it, and a loss or a disconnect stops
    // it.
    connect(&m_miscTimer, &QTimer::timeout, this, [this] { afterLoop(mosquitto_loop_misc(m_mosq)); });
}

MosquittoClient::~MosquittoClient()
{
    // The notifiers go first, since destroying the client closes the descriptor they watch.
    unwatchSocket();
    if (m_mosq) {
        if (m_active)
            mosquitto_disconnect(m_mosq);
        mosquitto_destroy(m_mosq);
    }
}

bool MosquittoClient::isValid(QString *error) const
{
    // Written on success too, where it empties the caller's string.
    if (error)
        *error = m_setupError;
    return m_setupError.isEmpty();
}

// Has to come before connectToBroker(), because the will travels in the CONNECT packet. It is
// published with QoS 1.
void MosquittoClient::setWill(const QString &topic, const QByteArray &payload, bool retain)
{
    if (!m_mosq)
        return;
    const QByteArray t = topic.toUtf8();
    mosquitto_will_set(m_mosq, t.constData(), int(payload.size()), payload.constData(), 1, retain);
}

void MosquittoClient::connectToBroker()
{
    if (!m_setupError.isEmpty()) {
        // Emitted before this call returns, so the owner must be ready for connectionLost inside
        // connectToBroker().
        emit connectionLost(m_setupError);
        return;
    }
    unwatchSocket();
    m_connected = false;
    // The reasons of the attempt before must not show up in the report on this one.
    m_refusal.clear();
    m_libraryError.clear();
    // Set before the connect, because lost() stays silent while inactive and an immediate failure
    // would go unreported.
    m_active = true;
    const QByteArray host = m_options.host.toUtf8();
    const int rc = mosquitto_connect_async(m_mosq, host.constData(), m_options.port, m_options.keepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        lost(libraryError(rc));
        return;
    }
    watchSocket();
    m_miscTimer.start();
    // Nothing has been read or written yet; this sets the write notifier to whether the library
    // has something to send, or reports a socket that is already gone.
    afterLoop(MOSQ_ERR_SUCCESS);
}

void MosquittoClient::disconnectFromBroker()
{
    if (!m_active)
        return;
    mosquitto_disconnect(m_mosq);
    // Hands the DISCONNECT packet to the socket before it closes.
    mosquitto_loop_write(m_mosq, 1);
    // From here on afterLoop() and lost() return at once, so a wanted disconnect brings no
    // connectionLost.
    m_active = false;
    m_connected = false;
    m_miscTimer.stop();
    unwatchSocket();
}

bool MosquittoClient::publish(const QString &topic, const QByteArray &payload, bool retain)
{
    if (!m_connected)
        return false;
    const QByteArray t = topic.toUtf8();
    const int rc = mosquitto_publish(m_mosq, nullptr, t.constData(), int(payload.size()), payload.constData(), 1, retain);
    // Lets the write notifier send what the library could not send at once. It may also find the
    // socket closed and emit connectionLost before publish() returns.
    afterLoop(MOSQ_ERR_SUCCESS);
    if (rc != MOSQ_ERR_SUCCESS)
        emit logMessage(QStringLiteral("publish %1: %2").arg(topic, libraryError(rc)), true);
    // True means that the library took the message, not that the broker has acknowledged it.
    return rc == MOSQ_ERR_SUCCESS;
}

bool MosquittoClient::subscribe(const QString &filter)
{
    if (!m_connected)
        return false;
    const QByteArray f = filter.toUtf8();
    const int rc = mosquitto_subscribe(m_mosq, nullptr, f.constData(), 1);
    afterLoop(MOSQ_ERR_SUCCESS);
    return rc == MOSQ_ERR_SUCCESS;
}

void MosquittoClient::watchSocket()
{
    const int fd = mosquitto_socket(m_mosq);
    // Called after library calls again and again, so the same descriptor keeps its notifiers; only
    // a new one replaces them.
    if (fd < 0 || fd == m_socket)
        return;
    unwatchSocket();
    m_socket = fd;
    m_readNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_readNotifier.get(), &QSocketNotifier::activated, this,
            [this] { afterLoop(mosquitto_loop_read(m_mosq, 1)); });
    m_writeNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    connect(m_writeNotifier.get(), &QSocketNotifier::activated, this,
            [this] { afterLoop(mosquitto_loop_write(m_mosq, 1)); });
}

void MosquittoClient::unwatchSocket()
{
    m_readNotifier.reset();
    m_writeNotifier.reset();
    m_socket = -1;
}

// After every call into the library: the socket it closed is no longer
// watched, and writes are watched only while something waits to go out.
void MosquittoClient::afterLoop(int rc)
{
    if (!m_active)
        return;
    // The socket decides, not rc: an error that leaves it open does not end the connection.
    if (mosquitto_socket(m_mosq) < 0) {
        unwatchSocket();
        lost(rc == MOSQ_ERR_SUCCESS ? QStringLiteral("connection closed") : libraryError(rc));
        return;
    }
    watchSocket();
    // A socket is writable nearly all the time, so a notifier left on with nothing to send would
    // keep waking the event loop.
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(mosquitto_want_write(m_mosq));
}

void MosquittoClient::lost(const QString &reason)
{
    if (!m_active)
        return;
    // Cleared first, so one connection reports its end once. All state is reset before the signal,
    // which lets a receiver call connectToBroker() straight away.
    m_active = false;
    m_connected = false;
    m_miscTimer.stop();
    unwatchSocket();
    // A reason noted by a callback is more exact than the result of the loop call, so it wins; the
    // library's last error follows in brackets.
    QString why = m_refusal.isEmpty() ? reason : m_refusal;
    if (!m_libraryError.isEmpty())
        why += QStringLiteral(" (%1)").arg(m_libraryError);
    emit connectionLost(why);
}

void MosquittoClient::onConnect(mosquitto *, void *self, int rc)
{
    auto *client = static_cast<MosquittoClient *>(self);
    // Only the reason is kept here. connectionLost follows from afterLoop() once the library has
    // closed the socket.
    if (rc != 0) {
        client->m_refusal = QStringLiteral("the broker refused the connection: %1")
                                .arg(QString::fromUtf8(mosquitto_connack_string(rc)));
        return;
    }
    client->m_connected = true;
    emit client->connected();
}

void MosquittoClient::onDisconnect(mosquitto *, void *self, int rc)
{
    auto *client = static_cast<MosquittoClient *>(self);
    // The socket is closed by now; the notifiers go in afterLoop, not
    // inside the library's call.
    client->m_connected = false;
    // An rc of 0 is a disconnect this side asked for. A refusal already noted by onConnect() is
    // kept.
    if (rc != 0 && client->m_refusal.isEmpty())
        client->m_refusal = libraryError(rc);
}

void MosquittoClient::onMessage(mosquitto *, void *self, const mosquitto_message *message)
{
    auto *client = static_cast<MosquittoClient *>(self);
    const QString topic = QString::fromUtf8(message->topic);
    // Copies by length, so zero bytes survive and the data outlasts the message, which the library
    // frees after the callback.
    const QByteArray payload(static_cast<const char *>(message->payload), message->payloadlen);
    emit client->messageReceived(topic, payload, message->retain);
}

void MosquittoClient::onLog(mosquitto *, void *self, int level, const char *text)
{
    auto *client = static_cast<MosquittoClient *>(self);
    // An error (OpenSSL's reason for a refused certificate) goes into the
    // line of the connection's end, so one event stays one line.
    if (level == MOSQ_LOG_ERR)
        client->m_libraryError = QString::fromUtf8(text);
    emit client->logMessage(QString::fromUtf8(text), false);
}
