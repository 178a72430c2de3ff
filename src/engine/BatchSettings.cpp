/*
 * Takes a batch of controllers one by one through a read, a merge of the given fields and a write,
 * driven by the signals of a single ConfigExchange. runFrom picks the device, begin sends the
 * read, onRecord sends the write, and an acknowledgement or failure stores the outcome before next
 * moves on. m_current names the device in hand for all these steps, and m_written keeps the record
 * sent until the device has acknowledged it. A step that fails before its frame leaves reports by
 * returning false, without a signal, so its caller must carry on with the batch.
 */
#include "BatchSettings.h"

#include "DeviceList.h"

namespace {

// Four decimal numbers 0..255 joined by dots, blanks around it allowed.
bool isDottedIPv4(const QString &text)
{
    // Empty parts are kept by split, so "1..2.3" also has four parts; toInt then fails on the
    // empty one.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &p : parts) {
        bool ok = false;
        const int v = p.toInt(&ok, 10);
        // toInt accepts signs, so "+1" and "-0" have to be refused by their first character. The
        // length limit turns away padded numbers such as "0001".
        if (!ok || p.isEmpty() || p.size() > 3 || v < 0 || v > 255 || p.startsWith(QLatin1Char('+'))
            || p.startsWith(QLatin1Char('-')))
            return false;
    }
    return true;
}

bool isNumberIn(const QString &text, int low, int high)
{
    const QString t = text.trimmed();
    bool ok = false;
    // Base 10 is fixed, so "080" reads as 80 and not as octal. A number too large for an int
    // clears ok and fails like any other bad text.
    const int v = t.toInt(&ok, 10);
    return ok && !t.startsWith(QLatin1Char('+')) && v >= low && v <= high;
}

} // namespace

// --- fields ---------------------------------------------------------------------

bool BatchFields::isEmpty() const
{
    // Asks whether a field was given, not whether it has text: an empty gateway string counts as
    // given and is then caught by firstBadField.
    return !dhcp && !gateway && !mask && !httpPort && !upnpPort && !idType;
}

BatchFields::Field BatchFields::firstBadField() const
{
    if (gateway && !isDottedIPv4(*gateway))
        return Field::Gateway;
    if (mask && !isDottedIPv4(*mask))
        return Field::Mask;
    if (httpPort && !isNumberIn(*httpPort, 1, 65535))
        return Field::HttpPort;
    if (upnpPort && !isNumberIn(*upnpPort, 1, 65535))
        return Field::UpnpPort;
    if (idType && !isNumberIn(*idType, 0, 255))
        return Field::IdType;
    return Field::None;
}

// Expects fields that passed firstBadField. Those checks ignore outer blanks, so the text is
// trimmed here as well: " 80 " passes and is stored as "80".
void BatchFields::applyTo(BasicFields &f) const
{
    if (dhcp)
        f.ipType = *dhcp ? 0 : 1;
    if (gateway)
        f.gateway = gateway->trimmed();
    if (mask)
        f.mask = mask->trimmed();
    if (httpPort)
        f.http = httpPort->trimmed();
    if (upnpPort)
        f.upnp = upnpPort->trimmed();
    if (idType)
        f.devType = idType->trimmed();
}

namespace {

// There is no default label, so a compiler can warn when a new Kind has no case here.
BatchDevice::Outcome outcomeOf(ConfigExchange::Failure::Kind kind)
{
    using Kind = ConfigExchange::Failure::Kind;
    switch (kind) {
    case Kind::SendFailed: return BatchDevice::Outcome::SendFailed;
    case Kind::CheckRefused: return BatchDevice::Outcome::CheckRefused;
    case Kind::BadValue: return BatchDevice::Outcome::BadValue;
    case Kind::PasswordRejected: return BatchDevice::Outcome::PasswordRejected;
    case Kind::DeviceError: return BatchDevice::Outcome::DeviceError;
    case Kind::NoAnswer: return BatchDevice::Outcome::NoAnswer;
    }
    return BatchDevice::Outcome::NoAnswer;
}

} // namespace

// --- run ------------------------------------------------------------------------

BatchSettingsRun::BatchSettingsRun(DeviceUdpLink &link, Discovery &replies, DeviceConfig &config,
                                   DeviceList &devices, QObject *parent)
    : QObject(parent), m_exchange(link, replies, config), m_list(devices)
{
    // Lets deviceFinished carry its BatchDevice over a queued connection.
    qRegisterMetaType<BatchDevice>();
    connect(&m_exchange, &ConfigExchange::recordRead, this, &BatchSettingsRun::onRecord);
    // The outcome must be stored first, because next moves m_current on to another device.
    connect(&m_exchange, &ConfigExchange::acknowledged, this, [this] {
        finishDevice(BatchDevice::Outcome::Written);
        next();
    });
    connect(&m_exchange, &ConfigExchange::failed, this, [this](const ConfigExchange::Failure &failure) {
        finishFailed(failure);
        next();
    });
}

// Copies all that the run needs, so the list may change while a batch is under way; finishDevice
// finds the entry again by id.
QList<BatchDevice> BatchSettingsRun::devicesOf(const DeviceList &devices, const QList<quint64> &ids)
{
    QList<BatchDevice> out;
    for (quint64 id : ids) {
        const int index = devices.indexOfId(id);
        if (index < 0)
            continue;
        const DeviceRecord &r = devices.at(index);
        BatchDevice d;
        d.id = r.id;
        d.name = r.nameText();
        d.mac = r.mac;
        d.address = r.addressText();
        d.remote = r.remote;
        d.login = r.login;
        out << d;
    }
    return out;
}

bool BatchSettingsRun::start(const QList<BatchDevice> &devices, const BatchFields &fields)
{
    if (m_running || devices.isEmpty() || fields.isEmpty() || fields.firstBadField() != BatchFields::Field::None)
        return false;
    m_devices = devices;
    // Clears old results, so the devices of an earlier batch can be passed in again.
    for (BatchDevice &d : m_devices) {
        d.outcome = BatchDevice::Outcome::Pending;
        d.refusal = BasicFieldsRefusal::None;
        d.detail.clear();
        d.statusCode = 0;
    }
    m_fields = fields;
    m_running = true;
    m_cancelled = false;
    // The state above must be set by now: if no device gets a frame out, the whole batch runs and
    // finished is emitted inside this call, and start still returns true.
    runFrom(0);
    return true;
}

void BatchSettingsRun::cancel()
{
    if (!m_running)
        return;
    // During a wait only the flag is set. If the device is still being read, its write follows as
    // usual, since runFrom looks at the flag only before it starts a device.
    m_cancelled = true;
    // Between two devices (never while one waits) the batch ends at once.
    if (!m_exchange.isWaiting())
        next();
}

int BatchSettingsRun::succeededCount() const
{
    int n = 0;
    for (const BatchDevice &d : m_devices)
        n += d.succeeded() ? 1 : 0;
    return n;
}

void BatchSettingsRun::answerTimedOut()
{
    m_exchange.answerTimedOut();
}

// Cancelling while device 1 of 0 to 3 waits lets that one end normally; then 2 and 3 are marked
// Cancelled and reported, and finished follows.
void BatchSettingsRun::runFrom(int index)
{
    // A loop, not recursion: devices that end without a frame (no MAC, a
    // refused check) follow each other here.
    for (int i = index; i < m_devices.size(); ++i) {
        if (m_cancelled) {
            for (int j = i; j < m_devices.size(); ++j) {
                m_devices[j].outcome = BatchDevice::Outcome::Cancelled;
                emit deviceFinished(j, m_devices.at(j));
            }
            break;
        }
        // Set before begin, which may finish the device at once through m_current.
        m_current = i;
        emit deviceStarted(i);
        // True leaves the loop while the answer is outstanding; next takes it up again at
        // m_current + 1.
        if (begin(i))
            return;
    }
    // Reset before the signal, so that a receiver of finished can start another batch.
    m_current = -1;
    m_running = false;
    emit finished();
}

// On false the device already has its outcome and has been reported, so runFrom simply goes on to
// the next.
bool BatchSettingsRun::begin(int index)
{
    const BatchDevice &d = m_devices.at(index);
    if (d.remote || !d.mac || !macIsSet(*d.mac)) {
        finishDevice(BatchDevice::Outcome::NotController);
        return false;
    }
    // A write carries the whole first part of the record: start from the
    // device's values as it has them now, not as the list last saw them.
    if (m_exchange.readParameters(*d.mac, d.login, d.address))
        return true;
    finishFailed(m_exchange.failure());
    return false;
}

bool BatchSettingsRun::write(const DeviceParamRecord &record)
{
    const BatchDevice &d = m_devices.at(m_current);
    BasicFields fields = recordToBasicFields(record);
    // With only an HTTP port given, gateway, mask and the rest go back to the device as it just
    // reported them.
    m_fields.applyTo(fields);
    // The exchange updates this copy to the values sent, which finishDevice stores once they are
    // acknowledged.
    m_written = record;
    if (m_exchange.writeBasicSettings(*d.mac, d.login, fields, m_written, d.address))
        return true;
    finishFailed(m_exchange.failure());
    return false;
}

void BatchSettingsRun::finishFailed(const ConfigExchange::Failure &failure)
{
    // A failure fills only the members its kind names; the rest stay empty.
    BatchDevice &d = m_devices[m_current];
    // Filled in before finishDevice, because that emits the device together with these details.
    d.refusal = failure.refusal;
    d.detail = failure.detail;
    d.statusCode = failure.statusCode;
    finishDevice(outcomeOf(failure.kind));
}

void BatchSettingsRun::finishDevice(BatchDevice::Outcome outcome)
{
    BatchDevice &d = m_devices[m_current];
    d.outcome = outcome;
    if (outcome == BatchDevice::Outcome::Written) {
        // The tile shows the values the device took.
        const int index = m_list.indexOfId(d.id);
        if (index >= 0)
            m_list.storeParameters(index, m_written);
    }
    // Comes after the list update, so receivers already find the new values there.
    emit deviceFinished(m_current, d);
}

void BatchSettingsRun::next()
{
    // A receiver of deviceFinished may have cancelled and so ended the batch.
    if (!m_running)
        return;
    runFrom(m_current + 1);
}

void BatchSettingsRun::onRecord(const DeviceParamRecord &record)
{
    // A write that did not go out brings no signal to move the batch on, so it is done here;
    // otherwise the acknowledged or failed handler does it.
    if (!write(record))
        next();
}
