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

using TBuf2 = std::array<quint8, 2>;
using TBuf4 = std::array<quint8, 4>;
using TBuf6 = std::array<quint8, 6>;

// The one error type of the conversions; callers catch it and decide.
class EConvertError : public std::runtime_error
{
public:
    enum Kind { Conversion, ListIndex };
    EConvertError(Kind kind, const QString &message)
        : std::runtime_error(message.toStdString()), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Splits a text the way a comma-text string list reads it: blanks and control
// characters separate too, double quotes group, ",," gives an empty item.
QStringList CommaTextSplit(const QString &text);

// Round trip through the 8-bit code page (Latin-1): other characters become "?".
QString AnsiPass(const QString &text);

// Strict 32-bit decimal, optional sign; anything else raises EConvertError.
qint32 StrToInt32(const QString &text);

QString BufToStr(const quint8 *bytes, int n);
QString BufToStr(QByteArrayView bytes);
template <std::size_t N>
QString BufToStr(const std::array<quint8, N> &buf) { return BufToStr(buf.data(), int(N)); }

QString MACToStr(const TBuf6 &mac);
QString MACToEditStr(const TBuf6 &mac);
TBuf6 StrToMAC(const QString &text);

QString IPToStr(const quint8 *wireOrder);
QString IPToStr(const TBuf4 &wireOrder);
QString IPToStrRev(const TBuf4 &recordOrder);
TBuf4 StrToIPRev(const QString &text);

TBuf2 StrToBuf2(const QString &text);
quint16 Buf2ToUInt(const TBuf2 &lowFirst);

void StrToFixedBuf(quint8 *dest, const QString &text, int n);
template <std::size_t N>
void StrToFixedBuf(std::array<quint8, N> &dest, const QString &text) { StrToFixedBuf(dest.data(), text, int(N)); }

bool IsModuleReplyText(const quint8 *bytes, int count);
bool IsModuleReplyText(QByteArrayView bytes);

bool MACIsSet(const TBuf6 &mac);

// Text of a byte field as an edit control holds it: up to the first zero byte.
QString UntilFirstZero(const QString &text);

// Removes every blank (U+0020) and nothing else.
QString RemoveBlanks(const QString &text);
