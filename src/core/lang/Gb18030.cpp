/*
 * Converts GB18030 through Qt's own converters, a fresh stateless one per call, so no partial
 * character carries over between calls.
 */
#include "lang/Gb18030.h"

#include <QStringDecoder>
#include <QStringEncoder>

bool Gb18030::available()
{
    return QStringDecoder("GB18030").isValid();
}

QString Gb18030::decode(QByteArrayView bytes)
{
    QStringDecoder gb("GB18030", QStringConverter::Flag::Stateless);
    return gb.decode(bytes);
}

QByteArray Gb18030::encode(QStringView text)
{
    QStringEncoder gb("GB18030", QStringConverter::Flag::Stateless);
    return gb.encode(text);
}
