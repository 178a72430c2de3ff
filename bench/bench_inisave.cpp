// Saving the device list into program.ini, as the tool does at exit: the
// list of N devices written over a file that does not hold it yet (a first
// save), and over the file that already holds it with every name changed
// (each key replaced in place). The file lives in a temporary folder.
// Figures per N: milliseconds per save and microseconds per device; a save
// in linear time keeps the second figure flat as N grows.
// Usage: bench_inisave [rounds] [N ...]   (default: 5 rounds, 500 1000 2000 4000)
#include "settings/ProgramIni.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

QList<DeviceListEntry> makeList(int devices, const QString &tag)
{
    QList<DeviceListEntry> list;
    for (int i = 0; i < devices; ++i) {
        DeviceListEntry e;
        e.isRemote = i % 10 == 9;
        e.ip = QStringLiteral("10.66.%1.%2").arg(i / 200).arg(i % 200 + 11);
        e.name = QStringLiteral("%1 %2").arg(tag).arg(i);
        e.mac = Bytes6{0xD8, 0xB0, 0x4C, 0, quint8(i >> 8), quint8(i)};
        e.macRead = !e.isRemote;
        list << e;
    }
    return list;
}

qint64 medianNs(QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 5;
    QList<int> sizes;
    for (int i = 2; i < args.size(); ++i)
        sizes << args.at(i).toInt();
    if (sizes.isEmpty())
        sizes = {500, 1000, 2000, 4000};

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString path = dir.filePath(QStringLiteral("program.ini"));
    std::printf("%8s %14s %14s %14s %14s\n", "devices", "first ms", "first us/dev", "again ms", "again us/dev");
    for (const int n : sizes) {
        QList<qint64> first, again;
        for (int r = 0; r < rounds; ++r) {
            QFile::remove(path);
            IniFile ini(path);
            if (!ini.writeString(QStringLiteral("System"), QStringLiteral("Language"), QStringLiteral("0")))
                return 1;
            QElapsedTimer t;
            t.start();
            if (!writeDevList(ini, makeList(n, QStringLiteral("Controller"))))
                return 1;
            first << t.nsecsElapsed();
            const QList<DeviceListEntry> renamed = makeList(n, QStringLiteral("Renamed"));
            t.restart();
            if (!writeDevList(ini, renamed))
                return 1;
            again << t.nsecsElapsed();
            // Loading reads no more than the list may hold.
            if (readDevList(ini).entries.size() != qMin(n, MaxDevListCount))
                return 1;
        }
        const double f = medianNs(first) / 1e6, a = medianNs(again) / 1e6;
        std::printf("%8d %14.1f %14.1f %14.1f %14.1f\n", n, f, f * 1000 / n, a, a * 1000 / n);
    }
    return 0;
}
