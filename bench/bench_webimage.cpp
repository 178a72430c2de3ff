// Time to build the web image from a folder of 200 files, the size of a
// typical set of device pages. Usage: bench_webimage [rounds]
#include "webimage/WebImage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Builds the folder once as a reference, then times each further build and compares its bytes with
// that reference. A failed or differing build ends the run with 1; the 50 ms goal is only printed
// and does not affect the exit code.
int main(int argc, char **argv)
{
    // Text that is not a number gives 0 from atoi and is raised to 1, so the mean never divides by
    // zero.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // 10 folders of 20 files, 500 bytes each: about 107 KB of image.
    for (int d = 0; d < 10; ++d) {
        const QString sub = dir.path() + QStringLiteral("/pages%1").arg(d);
        QDir().mkpath(sub);
        for (int f = 0; f < 20; ++f) {
            // The file closes at the end of each pass, so its bytes are flushed before the first
            // build reads them.
            QFile file(sub + QStringLiteral("/page%1.html").arg(f, 2, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly))
                return 1;
            file.write(QByteArray(500, char('a' + f)));
        }
    }

    const WebImageResult first = makeWebImage(dir.path());
    if (!first.ok() || first.files.size() != 200) {
        std::fprintf(stderr, "build failed\n");
        return 1;
    }

    qint64 total = 0;
    qint64 best = -1;
    qint64 worst = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        const WebImageResult r = makeWebImage(dir.path(), [](WebImagePhase) {});
        // Read before the comparison, which would otherwise count as build time.
        const qint64 ns = t.nsecsElapsed();
        if (!r.ok() || r.webImage != first.webImage) {
            std::fprintf(stderr, "build %d differs\n", i);
            return 1;
        }
        total += ns;
        best = best < 0 ? ns : std::min(best, ns);
        worst = std::max(worst, ns);
    }
    std::printf("web image: 200 files, %lld bytes, %d builds\n", qint64(first.webImageSize), rounds);
    std::printf("mean %.3f ms  min %.3f ms  max %.3f ms per build (goal < 50 ms)\n",
                total / 1e6 / rounds, best / 1e6, worst / 1e6);
    return 0;
}
