/*
 * Shows the address check's marks in three forms: members of a device's JSON, a suffix for its
 * table line, and full sentences from the language texts. Marks refer to devices by their index in
 * the list, so marks and devices must have the same order.
 */
#include "AddressMarksView.h"

#include "CtlTexts.h"
#include "DeviceList.h"
#include "DeviceTarget.h"
#include "RecordView.h"

#include <QJsonArray>
#include <QSet>

namespace {

QString nameAndMac(const DeviceRecord &r)
{
    // A device without a name shows as "-", so the MAC never stands alone.
    const QString name = printableText(r.nameText());
    return QStringLiteral("%1 (%2)").arg(name.isEmpty() ? QStringLiteral("-") : name, macText(r.macOrZero()));
}

} // namespace

void addAddressMarksJson(QJsonObject &device, const DeviceRecord &record, const AddressMarks &marks,
                         const DeviceList &devices)
{
    // Remote devices get neither member, which keeps "not checked" apart from an empty conflict
    // list.
    if (record.remote)
        return;
    QJsonArray others;
    for (const int i : marks.conflictsWith)
        others.append(macText(devices.at(i).macOrZero()));
    device.insert(QStringLiteral("conflictsWith"), others);
    device.insert(QStringLiteral("reachable"), !marks.offSubnet);
}

QString addressMarksSuffix(const AddressMarks &marks)
{
    QString suffix;
    if (marks.inConflict())
        suffix += QStringLiteral(" [conflict]");
    if (marks.offSubnet)
        suffix += QStringLiteral(" [no route]");
    return suffix;
}

QStringList addressMarkLines(const DeviceList &devices, const QList<AddressMarks> &marks, const CtlTexts &texts)
{
    QStringList lines;
    // Addresses already reported. If devices 0 and 2 share one, index 0 writes the line naming
    // both and index 2 is skipped.
    QSet<QString> told;
    for (int i = 0; i < marks.size(); ++i) {
        const QString address = devices.at(i).addressText();
        if (!marks.at(i).inConflict() || told.contains(address))
            continue;
        told.insert(address);
        QStringList all{nameAndMac(devices.at(i))};
        for (const int other : marks.at(i).conflictsWith)
            all << nameAndMac(devices.at(other));
        lines << texts.text("lang_Cli_AddrConflict").arg(address, all.join(QStringLiteral(", ")));
    }
    for (int i = 0; i < marks.size(); ++i) {
        if (marks.at(i).offSubnet)
            lines << texts.text("lang_Cli_AddrOffSubnet")
                         .arg(nameAndMac(devices.at(i)), AddressCheck::configuredAddress(devices.at(i)));
    }
    return lines;
}
