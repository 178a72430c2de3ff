#pragma once
// How tarvexctl shows a device: its parameter record decoded field by field
// (the device's password is never shown), and a listed device in a search.

#include "protocol/untDevParam.h"

#include <QJsonObject>
#include <QStringList>

struct DeviceRecord;
class CtlTexts;

// Text from a device as a terminal may show it: up to the first zero byte,
// control characters replaced, so a name cannot move the cursor or recolour.
QString PrintableText(const QString &text);

QJsonObject RecordJson(const TUDP_Dev_Param_Recd &record);
// "name: value" lines, aligned.
QStringList RecordLines(const TUDP_Dev_Param_Recd &record);

QJsonObject ListedDeviceJson(const DeviceRecord &device);
// One line of the search table, and its header.
QString ListedDeviceLine(const DeviceRecord &device, const CtlTexts &texts);
QString ListedDeviceHeader();
