#include "platform/ArpCache.h"

// Linux asks again on its own once a device stops answering at the
// address it had: nothing to do.
void ArpCache::flush(Shell &)
{
}
