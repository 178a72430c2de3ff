#pragma once
// A program.ini with a saved list of Devices for the benchmarks that start
// the windows on one: every tenth device is a remote one, the others have
// MACs of their own.

#include <QByteArray>
#include <QFile>
#include <QString>

inline bool writeProgramIni(const QString &folder, int devices, bool welcomScreen = false)
{
    QFile f(folder + QStringLiteral("/program.ini"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text = QByteArray("[System]\r\nLanguage=0\r\nWelcomScreen=") + (welcomScreen ? "1" : "0")
                      + "\r\nGPIOPort=8899\r\n[DevList]\r\nCount=" + QByteArray::number(devices) + "\r\n";
    for (int i = 0; i < devices; ++i) {
        const bool remote = i % 10 == 9;
        text += "[" + QByteArray::number(i) + "]\r\nIsRemote=" + (remote ? "1" : "0") + "\r\nIP=10.66."
                + QByteArray::number(i / 200) + "." + QByteArray::number(i % 200 + 11) + "\r\nName="
                + (remote ? "remote.example" : "Controller ") + QByteArray::number(i) + "\r\nMAC="
                + (remote ? QByteArray("00 00 00 00 00 00")
                          : "D8 B0 4C 00 " + QByteArray::number(i / 256, 16).rightJustified(2, '0').toUpper() + " "
                                + QByteArray::number(i % 256, 16).rightJustified(2, '0').toUpper())
                + "\r\n";
    }
    return f.write(text) == text.size();
}
