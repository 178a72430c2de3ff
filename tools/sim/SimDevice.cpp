#include "SimDevice.h"

#include "protocol/udpframes.h"

namespace sim {

namespace {

quint8 u8(QByteArrayView v, qsizetype i)
{
    return quint8(v.at(i));
}

Bytes2 lowFirst(quint16 v)
{
    return Bytes2{quint8(v & 0xFF), quint8(v >> 8)};
}

QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(quint8(v)));
    return b;
}

QString hex2(quint8 b)
{
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

QString onOff(bool on)
{
    return on ? QStringLiteral("ON") : QStringLiteral("OFF");
}

QString commandName(quint8 command)
{
    switch (command) {
    case UdpCmdSearch: return QStringLiteral("search");
    case UdpCmdRestart: return QStringLiteral("restart");
    case UdpCmdReadParam: return QStringLiteral("read parameters");
    case UdpCmdSaveRestart: return QStringLiteral("save and restart");
    case UdpCmdWriteParam: return QStringLiteral("write parameters");
    default: return QStringLiteral("command %1").arg(command);
    }
}

QString stateBits(const QList<bool> &states)
{
    QString s;
    for (bool on : states)
        s += on ? QLatin1Char('1') : QLatin1Char('0');
    return s.isEmpty() ? QStringLiteral("-") : s;
}

// A bit set never goes out empty: a device without channels still sends one byte.
QByteArray stateReply(quint8 code, const QList<bool> &states)
{
    QByteArray bits = makeBitSet(states);
    if (bits.isEmpty())
        bits.append('\0');
    return QByteArray(1, char(code)) + bits;
}

} // namespace

TSimDevice::TSimDevice(const TSimConfig &config) : m_config(config)
{
    DeviceParamRecord &r = m_live;
    r.ucVersion = 0x01;
    r.ucFlags = config.staticIP ? DeviceParamRecord::StaticIPFlag : 0x00;
    r.usLocationURLPort = lowFirst(config.upnpPort);
    r.usHTTPServerPort = lowFirst(config.httpPort);
    const Bytes4 &ip = config.ip;
    // Record order: the last byte is the first number.
    r.ulStaticIP = Bytes4{ip[3], ip[2], ip[1], ip[0]};
    r.ulGatewayIP = Bytes4{1, ip[2], ip[1], ip[0]};
    r.ulSubnetMask = Bytes4{0, 255, 255, 255};
    strToFixedBuf(r.ucModName, ansiPass(config.name));
    strToFixedBuf(r.username, ansiPass(config.user));
    strToFixedBuf(r.password, ansiPass(config.password));
    r.uiId = lowFirst(config.deviceId);
    r.ucIdType = config.idType;
    r.ucUserMAC = config.mac;
    r.outputMax = quint8(qBound(0, config.outputs, MaxOutputs));
    r.inputMax = quint8(qBound(0, config.inputs, MaxInputs));
    r.pwmMax = quint8(qBound(0, config.pwms, MaxPWMs));
    m_saved = m_live;
    powerOn();
}

void TSimDevice::powerOn()
{
    m_activeMAC = m_live.ucUserMAC;
    m_outputs.clear();
    m_inputs.clear();
    m_pwm.clear();
    for (int i = 0; i < m_live.outputMax; ++i)
        m_outputs.append(m_config.outputStates.value(i, false));
    for (int i = 0; i < m_live.inputMax; ++i)
        m_inputs.append(m_config.inputStates.value(i, false));
    for (int i = 0; i < m_live.pwmMax; ++i)
        m_pwm.append(m_config.pwm.value(i, PwmRecord::make(0, DefaultPWMFrequency)));
}

void TSimDevice::resize(int outputs, int inputs, int pwms)
{
    m_outputs.resize(outputs, false);
    m_inputs.resize(inputs, false);
    m_pwm.resize(pwms, PwmRecord::make(0, DefaultPWMFrequency));
    m_live.outputMax = quint8(outputs);
    m_live.inputMax = quint8(inputs);
    m_live.pwmMax = quint8(pwms);
}

QByteArray TSimDevice::recordBytes() const
{
    DeviceParamRecord r = m_live;
    const QByteArray outBits = makeBitSet(m_outputs);
    for (int i = 0; i < int(r.outputStatus.size()); ++i)
        r.outputStatus[i] = i < outBits.size() ? quint8(outBits.at(i)) : 0;
    for (int k = 0; k < m_pwm.size() && k < MaxPWMs; ++k) {
        r.pwmArr[3 * k] = m_pwm.at(k).percentage;
        r.pwmArr[3 * k + 1] = m_pwm.at(k).frequencyBytes[0];
        r.pwmArr[3 * k + 2] = m_pwm.at(k).frequencyBytes[1];
    }
    return r.toBytes();
}

TSimAnswer TSimDevice::searchAnswer(const QString &meaning) const
{
    TSimAnswer a;
    a.meaning = meaning;
    a.reply = buildAnnounce(m_config.ip, m_activeMAC);
    a.replyMeaning = QStringLiteral("announcement %1 %2").arg(ipToStr(m_config.ip), macToEditStr(m_activeMAC));
    return a;
}

TSimAnswer TSimDevice::statusAnswer(const QString &meaning, quint8 command, quint8 status,
                                    const QString &statusText) const
{
    TSimAnswer a;
    a.meaning = meaning;
    a.reply = bytes({0xFF, 0x01, command, status});
    a.replyMeaning = statusText;
    return a;
}

TSimAnswer TSimDevice::paramDatagram(QByteArrayView d)
{
    // The short search form carries no MAC and no credentials.
    if (d.size() == 4 && u8(d, 0) == 0xFF && u8(d, 1) == 0x01) {
        const quint8 sum = frameCheckSum(d.sliced(1, 2));
        if (sum != u8(d, 3)) {
            TSimAnswer a;
            a.meaning = QStringLiteral("short frame with a wrong checksum");
            a.reply = bytes({UdpCheckErrHeader, sum});
            a.replyMeaning = QStringLiteral("checksum error, expected %1").arg(hex2(sum));
            return a;
        }
        if (u8(d, 2) == UdpCmdSearch)
            return searchAnswer(QStringLiteral("search"));
        return {QStringLiteral("short frame for %1, ignored").arg(commandName(u8(d, 2))), {}, {}};
    }

    ParamFrame f;
    switch (parseParamFrame(d, &f)) {
    case ParamFrameCheck::BadForm:
        return {QStringLiteral("not a configuration frame, ignored"), {}, {}};
    case ParamFrameCheck::BadCheckSum: {
        Bytes6 mac{};
        for (int i = 0; i < 6; ++i)
            mac[i] = u8(d, 3 + i);
        if (mac != m_activeMAC)
            return {QStringLiteral("frame with a wrong checksum for %1, ignored").arg(macToEditStr(mac)), {}, {}};
        // The code is the checksum this device expected.
        const quint8 sum = frameCheckSum(d.sliced(1, d.size() - 2));
        TSimAnswer a;
        a.meaning = QStringLiteral("%1 with a wrong checksum").arg(commandName(u8(d, 2)));
        a.reply = bytes({UdpCheckErrHeader, sum});
        a.replyMeaning = QStringLiteral("checksum error, expected %1").arg(hex2(sum));
        return a;
    }
    case ParamFrameCheck::Ok:
        break;
    }

    const QString name = commandName(f.command);
    if (f.mac != m_activeMAC)
        return {QStringLiteral("%1 for %2, another device, ignored").arg(name, macToEditStr(f.mac)), {}, {}};
    if (f.command == UdpCmdSearch)
        return searchAnswer(QStringLiteral("search addressed to this device"));

    const QString user = untilFirstZero(bufToStr(f.userName));
    const QString meaning = QStringLiteral("%1, user \"%2\"").arg(name, user);
    if (f.userName != m_live.username || f.password != m_live.password)
        return statusAnswer(meaning, f.command, UdpStatusPswdErr, QStringLiteral("user name or password wrong"));

    switch (f.command) {
    case UdpCmdReadParam: {
        TSimAnswer a;
        a.meaning = meaning;
        a.reply = recordBytes();
        a.replyMeaning = QStringLiteral("parameter block of \"%1\"").arg(m_live.modName().section(QChar(0), 0, 0));
        return a;
    }
    case UdpCmdWriteParam: {
        if (f.payload.size() != DeviceParamRecord::WritePrefixSize)
            return statusAnswer(QStringLiteral("%1 with %2 payload bytes").arg(meaning).arg(f.payload.size()),
                                f.command, UdpStatusOtherErr, QStringLiteral("other error: wrong payload length"));
        QByteArray block = m_live.toBytes();
        block.replace(0, DeviceParamRecord::WritePrefixSize, f.payload);
        m_live = *DeviceParamRecord::fromBytes(block);
        return statusAnswer(QStringLiteral("%1, new name \"%2\"").arg(meaning, m_live.modName().section(QChar(0), 0, 0)),
                            f.command, UdpStatusAck, QStringLiteral("acknowledged"));
    }
    case UdpCmdRestart: {
        // Unsaved writes are lost; the device comes back as it was last saved.
        TSimAnswer a = statusAnswer(meaning, f.command, UdpStatusAck, QStringLiteral("acknowledged, restarting"));
        m_live = m_saved;
        powerOn();
        a.restart = true;
        return a;
    }
    case UdpCmdSaveRestart: {
        TSimAnswer a = statusAnswer(meaning, f.command, UdpStatusAck, QStringLiteral("acknowledged, saved, restarting"));
        m_saved = m_live;
        powerOn();
        a.restart = true;
        return a;
    }
    default:
        return statusAnswer(meaning, f.command, UdpStatusOtherErr, QStringLiteral("other error: unknown command"));
    }
}

TSimAnswer TSimDevice::ioRequest(QByteArrayView r)
{
    TSimAnswer a;
    if (r.isEmpty())
        return a;
    const quint8 code = u8(r, 0);
    const int need = IORequestLength(code);
    const auto failed = [&a](const QString &why) {
        a.reply = bytes({0x00, 0x00});
        a.replyMeaning = QStringLiteral("failed: %1").arg(why);
        return a;
    };
    if (need == 0 || r.size() != need) {
        a.meaning = QStringLiteral("unknown request %1").arg(hex2(code));
        return failed(QStringLiteral("unknown request"));
    }

    switch (code) {
    case IOTReqOutputOff: a.meaning = QStringLiteral("output %1 OFF").arg(u8(r, 1)); break;
    case IOTReqOutputOn: a.meaning = QStringLiteral("output %1 ON").arg(u8(r, 1)); break;
    case IOTReqAllOff: a.meaning = QStringLiteral("all outputs OFF"); break;
    case IOTReqAllOn: a.meaning = QStringLiteral("all outputs ON"); break;
    case IOTReqInvert: a.meaning = QStringLiteral("invert all outputs"); break;
    case IOTReqReadOutputs: a.meaning = QStringLiteral("read output states"); break;
    case IOTReqReadInputs: a.meaning = QStringLiteral("read input states"); break;
    case IOTReqPWMDuty: a.meaning = QStringLiteral("PWM %1 duty %2 %").arg(u8(r, 1)).arg(u8(r, 2)); break;
    case IOTReqReadPWM: a.meaning = QStringLiteral("read PWM channels"); break;
    case IOTReqPWMFreq: a.meaning = QStringLiteral("PWM %1 frequency %2").arg(u8(r, 1)).arg(256 * u8(r, 2) + u8(r, 3)); break;
    case IOTReqConfig: a.meaning = QStringLiteral("configure %1 outputs, %2 inputs, %3 PWM").arg(u8(r, 1)).arg(u8(r, 2)).arg(u8(r, 3)); break;
    case IOTReqSaveConfig: a.meaning = QStringLiteral("save I/O configuration"); break;
    case IOTReqReadCounts: a.meaning = QStringLiteral("read counts"); break;
    default: break;
    }

    if (m_config.busy.contains(code)) {
        a.reply = bytes({0x7F, 0x7F});
        a.replyMeaning = QStringLiteral("busy");
        return a;
    }
    if (m_config.fail.contains(code))
        return failed(QStringLiteral("fault injected"));

    switch (code) {
    case IOTReqOutputOff:
    case IOTReqOutputOn: {
        const int ch = u8(r, 1);
        if (ch < 1 || ch > outputs())
            return failed(QStringLiteral("no output %1").arg(ch));
        const bool on = code == IOTReqOutputOn;
        m_outputs[ch - 1] = on;
        a.reply = bytes({on ? 0x82 : 0x81, ch, on ? 1 : 0});
        a.replyMeaning = QStringLiteral("output %1 is %2").arg(ch).arg(onOff(on));
        return a;
    }
    case IOTReqAllOff:
    case IOTReqAllOn: {
        const bool on = code == IOTReqAllOn;
        m_outputs.fill(on);
        a.reply = bytes({on ? 0x85 : 0x84, on ? 0x01 : 0x00});
        a.replyMeaning = QStringLiteral("all outputs %1").arg(onOff(on));
        return a;
    }
    case IOTReqInvert:
        for (bool &s : m_outputs)
            s = !s;
        a.reply = stateReply(0x86, m_outputs);
        a.replyMeaning = QStringLiteral("outputs %1").arg(stateBits(m_outputs));
        return a;
    case IOTReqReadOutputs:
        a.reply = stateReply(0x8A, m_outputs);
        a.replyMeaning = QStringLiteral("outputs %1").arg(stateBits(m_outputs));
        return a;
    case IOTReqReadInputs:
        a.reply = stateReply(0x94, m_inputs);
        a.replyMeaning = QStringLiteral("inputs %1").arg(stateBits(m_inputs));
        return a;
    case IOTReqPWMDuty: {
        const int ch = u8(r, 1);
        const int duty = u8(r, 2);
        if (ch < 1 || ch > pwms())
            return failed(QStringLiteral("no PWM %1").arg(ch));
        if (duty > 100)
            return failed(QStringLiteral("duty above 100 %"));
        m_pwm[ch - 1].percentage = quint8(duty);
        a.reply = bytes({0xA2, ch, duty});
        a.replyMeaning = QStringLiteral("PWM %1 duty %2 %").arg(ch).arg(duty);
        return a;
    }
    case IOTReqReadPWM: {
        a.reply = QByteArray(1, char(0xA4));
        QStringList parts;
        for (const PwmRecord &p : std::as_const(m_pwm)) {
            a.reply.append(char(p.percentage));
            a.reply.append(char(p.frequencyBytes[0]));
            a.reply.append(char(p.frequencyBytes[1]));
            parts << QStringLiteral("%1 %@%2").arg(p.percentage).arg(p.frequency());
        }
        a.replyMeaning = QStringLiteral("PWM %1").arg(parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", ")));
        return a;
    }
    case IOTReqPWMFreq: {
        const int ch = u8(r, 1);
        if (ch < 1 || ch > pwms())
            return failed(QStringLiteral("no PWM %1").arg(ch));
        m_pwm[ch - 1].frequencyBytes = Bytes2{u8(r, 2), u8(r, 3)};
        a.reply = bytes({0xB2, ch, u8(r, 2), u8(r, 3)});
        a.replyMeaning = QStringLiteral("PWM %1 frequency %2").arg(ch).arg(m_pwm[ch - 1].frequency());
        return a;
    }
    case IOTReqConfig: {
        const int o = u8(r, 1);
        const int i = u8(r, 2);
        const int p = u8(r, 3);
        if (o > MaxOutputs || i > MaxInputs || p > MaxPWMs)
            return failed(QStringLiteral("more channels than the device can hold"));
        resize(o, i, p);
        a.reply = bytes({0xF2, o, i, p});
        a.replyMeaning = QStringLiteral("counts %1 outputs, %2 inputs, %3 PWM").arg(o).arg(i).arg(p);
        return a;
    }
    case IOTReqSaveConfig:
        m_saved.outputMax = m_live.outputMax;
        m_saved.inputMax = m_live.inputMax;
        m_saved.pwmMax = m_live.pwmMax;
        a.reply = bytes({0xFA});
        a.replyMeaning = QStringLiteral("I/O configuration saved");
        return a;
    case IOTReqReadCounts:
        a.reply = bytes({0xFE, outputs(), inputs(), pwms()});
        a.replyMeaning = QStringLiteral("counts %1 outputs, %2 inputs, %3 PWM").arg(outputs()).arg(inputs()).arg(pwms());
        return a;
    default:
        return failed(QStringLiteral("unknown request"));
    }
}

bool TSimDevice::setInput(int channel, bool on)
{
    if (channel < 1 || channel > inputs())
        return false;
    m_inputs[channel - 1] = on;
    return true;
}

bool TSimDevice::toggleInput(int channel)
{
    return setInput(channel, !input(channel));
}

bool TSimDevice::setOutput(int channel, bool on)
{
    if (channel < 1 || channel > outputs())
        return false;
    m_outputs[channel - 1] = on;
    return true;
}

QString TSimDevice::stateText() const
{
    QStringList pwm;
    for (const PwmRecord &p : m_pwm)
        pwm << QStringLiteral("%1%@%2").arg(p.percentage).arg(p.frequency());
    return QStringLiteral("name \"%1\" mac %2 outputs %3 inputs %4 pwm %5")
        .arg(m_live.modName().section(QChar(0), 0, 0), macToEditStr(m_activeMAC), stateBits(m_outputs),
             stateBits(m_inputs), pwm.isEmpty() ? QStringLiteral("-") : pwm.join(QLatin1Char(' ')));
}

int IORequestLength(quint8 code)
{
    switch (code) {
    case IOTReqAllOff:
    case IOTReqAllOn:
    case IOTReqInvert:
    case IOTReqReadOutputs:
    case IOTReqReadInputs:
    case IOTReqReadPWM:
    case IOTReqSaveConfig:
    case IOTReqReadCounts:
        return 1;
    case IOTReqOutputOff:
    case IOTReqOutputOn:
        return 2;
    case IOTReqPWMDuty:
        return 3;
    case IOTReqPWMFreq:
    case IOTReqConfig:
        return 4;
    default:
        return 0;
    }
}

QList<QByteArray> TakeIORequests(QByteArray &buffer)
{
    QList<QByteArray> out;
    while (!buffer.isEmpty()) {
        const int n = IORequestLength(quint8(buffer.at(0)));
        if (n == 0) {
            out.append(buffer.left(1));
            buffer.clear();
            break;
        }
        if (buffer.size() < n)
            break;
        out.append(buffer.left(n));
        buffer.remove(0, n);
    }
    return out;
}

QByteArray ModuleReply(QByteArrayView datagram, const Bytes4 &ip, const Bytes6 &mac, const QString &name)
{
    if (datagram != QByteArrayView(ModuleKeyword))
        return {};
    QString macHex;
    for (quint8 b : mac)
        macHex += hex2(b);
    return (ipToStr(ip) + QLatin1Char(',') + macHex + QLatin1Char(',') + name).toLatin1();
}

namespace {

QStringList hexTokens(QByteArrayView bytes)
{
    QStringList t;
    t.reserve(bytes.size());
    for (char c : bytes)
        t << hex2(quint8(c));
    return t;
}

void mask(QStringList &tokens, qsizetype from, qsizetype count)
{
    for (qsizetype i = from; i < from + count && i < tokens.size(); ++i)
        tokens[i] = QStringLiteral("**");
}

constexpr qsizetype FramePasswordOffset = 15;
constexpr qsizetype RecordPasswordOffset = 43;
constexpr qsizetype PayloadOffset = 21;

} // namespace

QString HexText(QByteArrayView bytes)
{
    return hexTokens(bytes).join(QLatin1Char(' '));
}

QString MaskedParamRequestHex(QByteArrayView d)
{
    QStringList t = hexTokens(d);
    if (d.size() >= PayloadOffset) {
        mask(t, FramePasswordOffset, 6);
        if (d.size() > 2 && u8(d, 2) == UdpCmdWriteParam)
            mask(t, PayloadOffset + RecordPasswordOffset, 6);
    }
    return t.join(QLatin1Char(' '));
}

QString MaskedRecordHex(QByteArrayView record)
{
    QStringList t = hexTokens(record);
    if (record.size() == DeviceParamRecord::Size)
        mask(t, RecordPasswordOffset, 6);
    return t.join(QLatin1Char(' '));
}

} // namespace sim
