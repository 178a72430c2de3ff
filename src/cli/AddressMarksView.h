#pragma once
// How tarvexctl shows address conflicts and devices outside this PC's
// subnets after a search: members of a listed device's JSON, a mark at the
// end of its table line, and one line per conflict and per such device.

#include "AddressCheck.h"

#include <QJsonObject>
#include <QStringList>

class CtlTexts;
class DeviceList;

// "conflictsWith": the MACs of the others on its address; "reachable":
// false when its address lies outside the subnets of the card it answered
// on (LAN devices only).
void addAddressMarksJson(QJsonObject &device, const DeviceRecord &record, const AddressMarks &marks,
                         const DeviceList &devices);
// " [conflict]", " [no route]", both or nothing.
QString addressMarksSuffix(const AddressMarks &marks);
// One line per address in conflict, then one per device outside.
QStringList addressMarkLines(const DeviceList &devices, const QList<AddressMarks> &marks, const CtlTexts &texts);
