#pragma once
// GB18030, the encoding of lang.txt and program.ini lines that are not
// UTF-8. Qt converts it through ICU, which Qt for Windows is built without;
// there Windows' own code page 54936 does it. One implementation per
// platform.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

class Gb18030
{
public:
    // False when the platform has no converter: callers keep the text as
    // the UTF-8 decoder gave it.
    static bool available();
    static QString decode(QByteArrayView bytes);
    static QByteArray encode(QStringView text);
};
