#include "DeviceRecord.h"

void DeviceRecord::applyParameters(const DeviceParamRecord &record, const QString &fromAddress,
                                   const Bytes6 &announcedMac)
{
    parameters = record;
    name = bufToStr(record.ucModName);
    address = fromAddress;
    // A MAC nobody announced keeps the one known before.
    if (macIsSet(announcedMac))
        mac = announcedMac;
}
