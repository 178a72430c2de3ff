#pragma once
// How tarvexctl shows a device: its parameter record decoded field by field
// (the device's password is never shown), and a listed device in a search.

#include "protocol/DeviceParamRecord.h"

#include <QJsonObject>
#include <QStringList>

struct DeviceRecord;
class CtlTexts;

// Text from a device as a terminal may show it: up to the first zero byte,
// control characters replaced, so a name cannot move the cursor or recolour.
QString printableText(const QString &text);

QJsonObject recordJson(const DeviceParamRecord &record);
// "name: value" lines, aligned.
QStringList recordLines(const DeviceParamRecord &record);

QJsonObject listedDeviceJson(const DeviceRecord &device);
// One line of the search table, and its header.
QString listedDeviceLine(const DeviceRecord &device, const CtlTexts &texts);
QString listedDeviceHeader();
