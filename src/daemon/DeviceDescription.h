#pragma once
// What the bridge knows of one device beside its states: the retained info
// message and the Home Assistant device block are made of it.

#include <QByteArray>
#include <QString>

struct DeviceDescription
{
    QString mac;        // 12 lower-case hex digits
    QString name;
    QString address;
    int outputs = 0;
    int inputs = 0;
    int pwms = 0;
    // The parameter record's version; empty while no record was read.
    QString version;

    // "D8:B0:4C:00:00:01"
    QString macText() const { return macText(mac); }
    static QString macText(const QString &mac);
    // The payload of P/M/info.
    QByteArray infoJson() const;
};
