#include "DeviceRecord.h"

void DeviceRecord::applyParameters(const TUDP_Dev_Param_Recd &record, const QString &fromAddress,
                                   const TBuf6 &announcedMac)
{
    parameters = record;
    name = BufToStr(record.ucModName);
    address = fromAddress;
    // A MAC nobody announced keeps the one known before.
    if (MACIsSet(announcedMac))
        mac = announcedMac;
}
