#include "platform/ArpCache.h"

#include "platform/Shell.h"

#include <QStringList>

void ArpCache::flush(Shell &shell)
{
    // Needs an administrator; for anyone else arp refuses, and its window
    // is hidden, so nothing shows.
    shell.runHidden(QStringLiteral("arp"), {QStringLiteral("-d"), QStringLiteral("*")});
}
