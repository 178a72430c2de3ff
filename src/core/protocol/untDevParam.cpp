/*
 * Carries device parameters from raw bytes to TUDP_Dev_Param_Recd, on to the TBasicFields texts,
 * and back. Reading uses fromBytes and RecordToBasicFields; writing uses BasicFieldsToRecord and
 * then toBytes or writePrefix, with CheckBasicFields as the test beforehand. The byte layout
 * exists only as the sequence of read and write calls, so a change to one sequence needs the same
 * change in the other.
 */
#include "untDevParam.h"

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
        // Goes through the single-byte overload, so array bytes keep their order and m_pos
        // advances by N.
        for (auto &b : a)
            read(b);
    }
    qsizetype pos() const { return m_pos; }

private:
    // Refers to the caller's bytes without copying them; they have to stay alive while the reader
    // is in use.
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
    // Gives the collected bytes away, so nothing should be written afterwards.
    QByteArray take() { return std::move(m_out); }

private:
    QByteArray m_out;
};

} // namespace

std::optional<TUDP_Dev_Param_Recd> TUDP_Dev_Param_Recd::fromBytes(QByteArrayView data)
{
    // Shorter and longer data are both refused, so a record is never partly filled.
    if (data.size() != Size)
        return std::nullopt;
    TUDP_Dev_Param_Recd r;
    FieldReader in(data);
    in.read(r.ucSequenceNum);
    in.read(r.ucCRC);
    in.read(r.ucVersion);
    in.read(r.ucFlags);
    in.read(r.usLocationURLPort);
    in.read(r.usHTTPServerPort);
    in.read(r.ucUserFlag);
    in.read(r.ulStaticIP);
    in.read(r.ulGatewayIP);
    in.read(r.ulSubnetMask);
    in.read(r.ucModName);
    in.read(r.username);
    in.read(r.Password);
    in.read(r.ucNetSendTime);
    in.read(r.uiId);
    in.read(r.ucIdType);
    in.read(r.ucUserMAC);
    in.read(r.ucReserved);
    in.read(r.PortArr);
    in.read(r.OutputMax);
    in.read(r.InputMax);
    in.read(r.PwmMax);
    in.read(r.Unused);
    in.read(r.OutputStatus);
    in.read(r.PWMArr);
    in.read(r.usFlag);
    // Compares the bytes consumed with Size when assertions are enabled. It cannot notice two
    // fields of the same size read in the wrong order.
    Q_ASSERT(in.pos() == Size);
    return r;
}

QByteArray TUDP_Dev_Param_Recd::toBytes() const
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
    out.write(Password);
    out.write(ucNetSendTime);
    out.write(uiId);
    out.write(ucIdType);
    out.write(ucUserMAC);
    out.write(ucReserved);
    out.write(PortArr);
    out.write(OutputMax);
    out.write(InputMax);
    out.write(PwmMax);
    out.write(Unused);
    out.write(OutputStatus);
    out.write(PWMArr);
    out.write(usFlag);
    QByteArray bytes = out.take();
    Q_ASSERT(bytes.size() == Size);
    return bytes;
}

// Serialises the whole record and cuts it, so the field order in toBytes decides which fields are
// included.
QByteArray TUDP_Dev_Param_Recd::writePrefix() const
{
    return toBytes().left(WritePrefixSize);
}

QString TUDP_Dev_Param_Recd::countsText() const
{
    // The counts are single bytes that arg prints as numbers, for example 8 / 4 / 2.
    return QStringLiteral("%1 / %2 / %3").arg(OutputMax).arg(InputMax).arg(PwmMax);
}

TLog_Rec TLog_Rec::withCredentials(const QString &userName, const QString &password)
{
    TLog_Rec log;
    // AnsiPass runs first, so a character outside Latin-1 is stored as "?".
    StrToFixedBuf(log.UsrName, AnsiPass(userName));
    StrToFixedBuf(log.Password, AnsiPass(password));
    return log;
}

TBasicFields RecordToBasicFields(const TUDP_Dev_Param_Recd &r)
{
    TBasicFields f;
    // The low byte comes first: 0x90 0x1F is 0x1F90, shown as 8080.
    f.UPNP = QString::number(Buf2ToUInt(r.usLocationURLPort));
    f.Http = QString::number(Buf2ToUInt(r.usHTTPServerPort));
    f.DevID = QString::number(Buf2ToUInt(r.uiId));
    f.DevType = QString::number(r.ucIdType);
    // An edit shows a zero-padded byte field up to its first zero.
    f.User = UntilFirstZero(BufToStr(r.username));
    f.PSD = UntilFirstZero(BufToStr(r.Password));
    f.DevName = UntilFirstZero(BufToStr(r.ucModName));
    f.MAC = MACToEditStr(r.ucUserMAC);
    // Reduces the flag byte to 0 or 1; its other bits do not reach the form.
    f.IPType = (r.ucFlags & TUDP_Dev_Param_Recd::StaticIPFlag) ? 1 : 0;
    f.StaticIP = IPToStrRev(r.ulStaticIP);
    f.Gateway = IPToStrRev(r.ulGatewayIP);
    f.Mask = IPToStrRev(r.ulSubnetMask);
    return f;
}

// Returns the lang_Hint_ string of the first failed check, or a null string when all pass. Because
// equality is tested before conversion, two equal texts that are not numbers return the equal-port
// hint, while different ones raise EConvertError. The value 65535 still passes.
QString CheckBasicFields(const TBasicFields &fields)
{
    const QString upnp = RemoveBlanks(fields.UPNP);
    const QString http = RemoveBlanks(fields.Http);
    const QString id = RemoveBlanks(fields.DevID);
    // Compared as texts: 80 and 080 are different ports here.
    if (upnp == http)
        return QStringLiteral("lang_Hint_BasicEqualPort");
    if (StrToInt32(upnp) > 65535)
        return QStringLiteral("lang_Hint_BasicUPNPOver");
    if (StrToInt32(http) > 65535)
        return QStringLiteral("lang_Hint_BasicHttpOver");
    if (StrToInt32(id) > 65535)
        return QStringLiteral("lang_Hint_BasicDevIDOver");
    return QString();
}

void BasicFieldsToRecord(const TBasicFields &fields, TUDP_Dev_Param_Recd &rec)
{
    // Blanks are dropped before conversion, so "80 80" is read as 8080.
    auto numeric = [](const QString &s) { return AnsiPass(RemoveBlanks(s)); };
    // Starting from a copy keeps the fields the form lacks, such as PortArr, and keeps rec
    // unchanged if a conversion throws.
    TUDP_Dev_Param_Recd r = rec;
    // Overwrites the full flag byte; no earlier bit of it survives.
    r.ucFlags = fields.IPType == 0 ? 0x00 : TUDP_Dev_Param_Recd::StaticIPFlag;
    r.usLocationURLPort = StrToBuf2(numeric(fields.UPNP));
    r.usHTTPServerPort = StrToBuf2(numeric(fields.Http));
    r.uiId = StrToBuf2(numeric(fields.DevID));
    // Only the low byte is kept, so 257 is stored as 1.
    r.ucIdType = quint8(StrToInt32(numeric(fields.DevType)) & 0xFF);
    // User name, password and name keep their blanks.
    StrToFixedBuf(r.username, AnsiPass(fields.User));
    StrToFixedBuf(r.Password, AnsiPass(fields.PSD));
    StrToFixedBuf(r.ucModName, AnsiPass(fields.DevName));
    r.ulStaticIP = StrToIPRev(numeric(fields.StaticIP));
    r.ulGatewayIP = StrToIPRev(numeric(fields.Gateway));
    r.ulSubnetMask = StrToIPRev(numeric(fields.Mask));
    r.ucUserMAC = StrToMAC(numeric(fields.MAC));
    // Must stay last: it is the one change to the caller's record, reached only when every
    // conversion has succeeded.
    rec = r;
}
