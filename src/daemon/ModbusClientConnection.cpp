/*
 * Carries requests from one client's socket to the shared request handler and its answers back.
 * onReadable() peeks until a whole request is buffered, lets libmodbus read it, stores it under a
 * fresh id and hands it over; onAnswered() finds it again by that id and has the library build the
 * reply. Incomplete requests are looked at again by a timer instead of the notifier. Any fatal
 * error ends in shut(), after which m_ctx is null and the other methods do nothing.
 */
#include "ModbusClientConnection.h"

#include "ModbusRequestHandler.h"

#include <modbus.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// MBAP: transaction, protocol, length of what follows the length field.
constexpr int MbapLength = 7;
// The length field is the fifth and sixth byte, after two bytes each of transaction and protocol.
constexpr int LengthAt = 4;

// Filled from the unit's tables; the library's reply reads (or writes) it.
struct Mapping
{
    // Table sizes follow the answer's lists, so an address checked against the device's counts
    // also lies inside the mapping.
    explicit Mapping(const ModbusAnswer &a)
        : m(modbus_mapping_new(int(a.coils.size()), int(a.discreteInputs.size()), int(a.holdingRegisters.size()),
                               int(a.inputRegisters.size())))
    {
        if (!m)
            return;
        for (qsizetype i = 0; i < a.coils.size(); ++i)
            m->tab_bits[i] = a.coils.at(i);
        for (qsizetype i = 0; i < a.discreteInputs.size(); ++i)
            m->tab_input_bits[i] = a.discreteInputs.at(i);
        for (qsizetype i = 0; i < a.holdingRegisters.size(); ++i)
            m->tab_registers[i] = a.holdingRegisters.at(i);
        for (qsizetype i = 0; i < a.inputRegisters.size(); ++i)
            m->tab_input_registers[i] = a.inputRegisters.at(i);
    }
    // Copying is deleted below because two owners would free the same mapping twice.
    ~Mapping() { modbus_mapping_free(m); }
    Mapping(const Mapping &) = delete;
    Mapping &operator=(const Mapping &) = delete;

    modbus_mapping_t *m;
};

} // namespace

ModbusClientConnection::ModbusClientConnection(int fd, const QString &peer, ModbusRequestHandler &handler,
                                               int partialRequestMs, QObject *parent)
    : QObject(parent), m_fd(fd), m_peer(peer), m_handler(handler), m_partialRequestMs(partialRequestMs)
{
    // The address is never used: the context only wraps the accepted socket.
    m_ctx = modbus_new_tcp("127.0.0.1", MODBUS_TCP_DEFAULT_PORT);
    // On failure the descriptor is closed here and closed() is not emitted, so the creator has to
    // ask isOpen().
    if (!m_ctx || modbus_set_socket(m_ctx, fd) != 0) {
        ::close(fd);
        m_fd = -1;
        if (m_ctx)
            modbus_free(m_ctx);
        m_ctx = nullptr;
        return;
    }
    // A request is whole before it is read; this bounds a lying length field.
    modbus_set_indication_timeout(m_ctx, 0, 200000);
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &ModbusClientConnection::onReadable);
    m_recheck.setSingleShot(true);
    m_recheck.setInterval(PartialRecheckMs);
    // The notifier is enabled before reading, because onReadable() may find the request still
    // partial and switch it off again.
    connect(&m_recheck, &QTimer::timeout, this, [this] {
        if (m_notifier)
            m_notifier->setEnabled(true);
        onReadable();
    });
    connect(&m_handler, &ModbusRequestHandler::answered, this, &ModbusClientConnection::onAnswered);
}

ModbusClientConnection::~ModbusClientConnection()
{
    // The notifier goes first so that it does not watch a descriptor already closed.
    // modbus_close() closes the socket, modbus_free() only releases the context.
    m_notifier.reset();
    if (m_ctx) {
        modbus_close(m_ctx);
        modbus_free(m_ctx);
    }
}

// Runs once: a null context marks the connection as closed and makes later calls return. Clearing
// m_waiting drops the requests still open, so their late answers match nothing.
void ModbusClientConnection::shut(const QString &why)
{
    if (!m_ctx)
        return;
    m_notifier.reset();
    m_recheck.stop();
    modbus_close(m_ctx);
    modbus_free(m_ctx);
    m_ctx = nullptr;
    m_fd = -1;
    m_waiting.clear();
    emit closed(why);
}

void ModbusClientConnection::onReadable()
{
    // What came in may hold several requests; each is read whole or not yet.
    while (m_ctx) {
        // Peeking leaves the bytes in the socket, so the library later reads the request from its
        // first byte. Zero bytes means the client has closed its side.
        quint8 head[MbapLength];
        const ssize_t peeked = ::recv(m_fd, head, sizeof head, MSG_PEEK | MSG_DONTWAIT);
        if (peeked == 0)
            return shut(QStringLiteral("closed by the client"));
        if (peeked < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                return;
            return shut(QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (peeked < MbapLength)
            return waitForRest();
        // The length is big-endian and counts from the unit byte on. A coil read carries 6, so the
        // whole is 4 + 2 + 6 = 12 bytes. Below 2 there is no room for unit and function, and above
        // the library's maximum the request would not fit its buffer.
        const int following = (head[LengthAt] << 8) | head[LengthAt + 1];
        const int whole = LengthAt + 2 + following;
        if (following < 2 || whole > MODBUS_TCP_MAX_ADU_LENGTH)
            return shut(QStringLiteral("not a Modbus TCP request"));
        QByteArray buffered(whole, Qt::Uninitialized);
        if (::recv(m_fd, buffered.data(), size_t(whole), MSG_PEEK | MSG_DONTWAIT) < whole)
            return waitForRest();
        // The request is complete, so a later partial one gets the full time again.
        m_partialSince.invalidate();

        QByteArray request(MODBUS_TCP_MAX_ADU_LENGTH, Qt::Uninitialized);
        const int n = modbus_receive(m_ctx, reinterpret_cast<uint8_t *>(request.data()));
        if (n < 0)
            return shut(QStringLiteral("bad request: %1").arg(QString::fromLocal8Bit(modbus_strerror(errno))));
        // The library frames by function; what the header says is left over is dropped.
        if (n < whole) {
            QByteArray rest(whole - n, Qt::Uninitialized);
            ::recv(m_fd, rest.data(), size_t(rest.size()), MSG_DONTWAIT);
        }
        // Cut to what the header covers: if the library read more than that, the handler's length
        // check refuses the request.
        request.truncate(qMin(n, whole));
        const quint64 id = m_handler.nextRequestId();
        // Stored before handle(), which answers reads and refusals before it returns. Such an
        // answer may also close the connection, hence the loop's test of m_ctx.
        m_waiting.insert(id, request);
        m_handler.handle(id, request, modbus_get_header_length(m_ctx));
    }
}

// The notifier would fire at once again for the bytes left unread: it rests
// a few milliseconds, and a request that stays partial ends the client.
void ModbusClientConnection::waitForRest()
{
    if (!m_partialSince.isValid())
        m_partialSince.start();
    else if (m_partialSince.hasExpired(m_partialRequestMs))
        return shut(QStringLiteral("request incomplete for %1 ms").arg(m_partialRequestMs));
    m_notifier->setEnabled(false);
    m_recheck.start();
}

// Every connection hears every answer of the shared handler; the id tells whether it is for this
// one.
void ModbusClientConnection::onAnswered(quint64 id, const ModbusAnswer &answer)
{
    const auto it = m_waiting.constFind(id);
    if (it == m_waiting.cend() || !m_ctx)
        return;
    // The copy keeps the bytes alive after the entry is erased, for req points into them.
    const QByteArray request = *it;
    m_waiting.erase(it);
    const auto *req = reinterpret_cast<const uint8_t *>(request.constData());
    int sent = 0;
    if (answer.exception != ModbusAnswer::None) {
        sent = modbus_reply_exception(m_ctx, req, answer.exception);
    } else {
        // For a write the library stores the values in this temporary mapping and echoes the
        // request; the device has been commanded by the handler already. A failed allocation
        // counts as a failed send and closes the client.
        const Mapping mapping(answer);
        sent = mapping.m ? modbus_reply(m_ctx, req, int(request.size()), mapping.m) : -1;
    }
    if (sent < 0)
        shut(QStringLiteral("reply not sent: %1").arg(QString::fromLocal8Bit(modbus_strerror(errno))));
}
