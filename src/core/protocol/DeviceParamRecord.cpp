/*
 * Moves parameter data between the raw block, DeviceParamRecord and the BasicFields texts.
 * Incoming data goes through fromBytes and then recordToBasicFields; for a write, checkBasicFields
 * comes first, then basicFieldsToRecord, then writePrefix. FieldReader and FieldWriter know no
 * offsets, so a field's place in the block follows purely from the order of the calls, which has
 * to be the same in fromBytes and toBytes.
 */
#include "DeviceParamRecord.h"

namespace {

// Reads consecutive fields from a byte view; the caller checked the length.
class FieldReader
{
public:
    explicit FieldReader(QByteArrayView data) : m_data(data) {}
    void read(quint8 &b) { b = quint8(m_data.at(m_pos++)); }
    template <std::size_t N>
    void read(std::array<quint8, N> &a)
    {
        for (auto &b : a)
            read(b);
    }
    qsizetype pos() const { return m_pos; }

private:
    // A view owns no data, so the caller's bytes must outlive the reader.
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

class FieldWriter
{
public:
    void write(quint8 b) { m_out.append(char(b)); }
    template <std::size_t N>
    void write(const std::array<quint8, N> &a)
    {
        for (quint8 b : a)
            write(b);
    }
    // Moves the buffer out of the writer, so call it once, after the last write.
    QByteArray take() { return std::move(m_out); }

private:
    QByteArray m_out;
};

} // namespace

std::optional<DeviceParamRecord> DeviceParamRecord::fromBytes(QByteArrayView data)
{
    // The field sizes add up to Size, so after this check no read below can run past the end.
    if (data.size() != Size)
        return std::nullopt;
    DeviceParamRecord r;
    FieldReader in(data);
    in.read(r.ucSequenceNum);
    in.read(r.ucCRC);
    in.read(r.ucVersion);
    in.read(r.ucFlags);
    in.read(r.usLocationURLPort);
    in.read(r.usHTTPServerPort);
    in.read(r.ucUserFlag);
    // Nine bytes are consumed by now, which puts the address at bytes 9 to 12.
    in.read(r.ulStaticIP);
    in.read(r.ulGatewayIP);
    in.read(r.ulSubnetMask);
    in.read(r.ucModName);
    in.read(r.username);
    in.read(r.password);
    in.read(r.ucNetSendTime);
    in.read(r.uiId);
    in.read(r.ucIdType);
    in.read(r.ucUserMAC);
    in.read(r.ucReserved);
    in.read(r.portArr);
    in.read(r.outputMax);
    in.read(r.inputMax);
    in.read(r.pwmMax);
    in.read(r.unused);
    in.read(r.outputStatus);
    in.read(r.pwmArr);
    in.read(r.usFlag);
    // With assertions enabled this catches a field added or dropped above; two swapped fields of
    // equal size would still pass.
    Q_ASSERT(in.pos() == Size);
    return r;
}

QByteArray DeviceParamRecord::toBytes() const
{
    FieldWriter out;
    out.write(ucSequenceNum);
    out.write(ucCRC);
    out.write(ucVersion);
    out.write(ucFlags);
    out.write(usLocationURLPort);
    out.write(usHTTPServerPort);
    out.write(ucUserFlag);
    out.write(ulStaticIP);
    out.write(ulGatewayIP);
    out.write(ulSubnetMask);
    out.write(ucModName);
    out.write(username);
    out.write(password);
    out.write(ucNetSendTime);
    out.write(uiId);
    out.write(ucIdType);
    out.write(ucUserMAC);
    out.write(ucReserved);
    // The fields before this one fill exactly the 67 bytes that writePrefix returns, so a field
    // added or resized above shifts that boundary.
    out.write(portArr);
    out.write(outputMax);
    out.write(inputMax);
    out.write(pwmMax);
    out.write(unused);
    out.write(outputStatus);
    out.write(pwmArr);
    out.write(usFlag);
    QByteArray bytes = out.take();
    Q_ASSERT(bytes.size() == Size);
    return bytes;
}

QByteArray DeviceParamRecord::writePrefix() const
{
    return toBytes().left(WritePrefixSize);
}

QString DeviceParamRecord::countsText() const
{
    return QStringLiteral("%1 / %2 / %3").arg(outputMax).arg(inputMax).arg(pwmMax);
}

// Fills the two credential fields and leaves isLog false.
LogRecord LogRecord::withCredentials(const QString &userName, const QString &password)
{
    LogRecord log;
    strToFixedBuf(log.usrName, ansiPass(userName));
    strToFixedBuf(log.password, ansiPass(password));
    return log;
}

BasicFields recordToBasicFields(const DeviceParamRecord &r)
{
    BasicFields f;
    f.upnp = QString::number(buf2ToUInt(r.usLocationURLPort));
    f.http = QString::number(buf2ToUInt(r.usHTTPServerPort));
    f.devId = QString::number(buf2ToUInt(r.uiId));
    f.devType = QString::number(r.ucIdType);
    // An edit shows a zero-padded byte field up to its first zero.
    f.user = untilFirstZero(bufToStr(r.username));
    f.psd = untilFirstZero(bufToStr(r.password));
    f.devName = untilFirstZero(bufToStr(r.ucModName));
    f.mac = macToEditStr(r.ucUserMAC);
    // Bit 7 alone decides: 0x81 gives 1, 0x01 gives 0.
    f.ipType = (r.ucFlags & DeviceParamRecord::StaticIPFlag) ? 1 : 0;
    f.staticIp = ipToStrRev(r.ulStaticIP);
    f.gateway = ipToStrRev(r.ulGatewayIP);
    f.mask = ipToStrRev(r.ulSubnetMask);
    return f;
}

// Equality is tested before any conversion, so two identical texts that are not numbers, even two
// empty ones, give EqualPorts and raise nothing. The limit is what two bytes hold: 65535 passes,
// 65536 is refused.
BasicFieldsRefusal checkBasicFields(const BasicFields &fields)
{
    const QString upnp = removeBlanks(fields.upnp);
    const QString http = removeBlanks(fields.http);
    const QString id = removeBlanks(fields.devId);
    // Compared as texts: 80 and 080 are different ports here.
    if (upnp == http)
        return BasicFieldsRefusal::EqualPorts;
    if (strToInt32(upnp) > 65535)
        return BasicFieldsRefusal::UpnpPortOver;
    if (strToInt32(http) > 65535)
        return BasicFieldsRefusal::HttpPortOver;
    if (strToInt32(id) > 65535)
        return BasicFieldsRefusal::DevIdOver;
    return BasicFieldsRefusal::None;
}

void basicFieldsToRecord(const BasicFields &fields, DeviceParamRecord &rec)
{
    auto numeric = [](const QString &s) { return ansiPass(removeBlanks(s)); };
    // The conversions fill a copy, so a throw from one of them skips the final assignment. The
    // copy also carries over what the form does not show, such as portArr.
    DeviceParamRecord r = rec;
    // Replaces the whole byte, so bits 0 to 6 end up zero in both cases.
    r.ucFlags = fields.ipType == 0 ? 0x00 : DeviceParamRecord::StaticIPFlag;
    r.usLocationURLPort = strToBuf2(numeric(fields.upnp));
    r.usHTTPServerPort = strToBuf2(numeric(fields.http));
    r.uiId = strToBuf2(numeric(fields.devId));
    // Keeps the low byte: 300 is 0x12C and is stored as 0x2C, which is 44.
    r.ucIdType = quint8(strToInt32(numeric(fields.devType)) & 0xFF);
    // User name, password and name keep their blanks.
    strToFixedBuf(r.username, ansiPass(fields.user));
    strToFixedBuf(r.password, ansiPass(fields.psd));
    strToFixedBuf(r.ucModName, ansiPass(fields.devName));
    r.ulStaticIP = strToIpRev(numeric(fields.staticIp));
    r.ulGatewayIP = strToIpRev(numeric(fields.gateway));
    r.ulSubnetMask = strToIpRev(numeric(fields.mask));
    r.ucUserMAC = strToMac(numeric(fields.mac));
    rec = r;
}
