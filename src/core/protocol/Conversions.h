#pragma once
// Conversions between the devices' raw byte fields and the texts the windows
// and the settings file show. Two address orders exist: wire order (search
// announcement) and record order (parameter record); keep them apart.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <stdexcept>

using Bytes2 = std::array<quint8, 2>;
using Bytes4 = std::array<quint8, 4>;
using Bytes6 = std::array<quint8, 6>;

// The one error type of the conversions; callers catch it and decide.
class ConvertError : public std::runtime_error
{
public:
    enum Kind { Conversion, ListIndex };
    ConvertError(Kind kind, const QString &message)
        : std::runtime_error(message.toStdString()), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Splits a text the way a comma-text string list reads it: blanks and control
// characters separate too, double quotes group, ",," gives an empty item.
QStringList commaTextSplit(const QString &text);

// Round trip through the 8-bit code page (Latin-1): other characters become "?".
QString ansiPass(const QString &text);

// Strict 32-bit decimal, optional sign; anything else raises ConvertError.
qint32 strToInt32(const QString &text);

QString bufToStr(const quint8 *bytes, int n);
QString bufToStr(QByteArrayView bytes);
template <std::size_t N>
QString bufToStr(const std::array<quint8, N> &buf) { return bufToStr(buf.data(), int(N)); }

QString macToStr(const Bytes6 &mac);
QString macToEditStr(const Bytes6 &mac);
Bytes6 strToMac(const QString &text);

QString ipToStr(const quint8 *wireOrder);
QString ipToStr(const Bytes4 &wireOrder);
QString ipToStrRev(const Bytes4 &recordOrder);
Bytes4 strToIpRev(const QString &text);

Bytes2 strToBuf2(const QString &text);
quint16 buf2ToUInt(const Bytes2 &lowFirst);

void strToFixedBuf(quint8 *dest, const QString &text, int n);
template <std::size_t N>
void strToFixedBuf(std::array<quint8, N> &dest, const QString &text) { strToFixedBuf(dest.data(), text, int(N)); }

bool isModuleReplyText(const quint8 *bytes, int count);
bool isModuleReplyText(QByteArrayView bytes);

bool macIsSet(const Bytes6 &mac);

// Text of a byte field as an edit control holds it: up to the first zero byte.
QString untilFirstZero(const QString &text);

// Removes every blank (U+0020) and nothing else.
QString removeBlanks(const QString &text);
