// Time to rebuild the I/O panels when a counts reply asks for 24 outputs,
// 24 inputs and 2 PWM channels: the three count writes, the re-stacking and
// the release of the old controls, then the same plus the repaint that
// follows. Usage: bench_iopanel [rounds]
#include "iopanel/IoControlArea.h"
#include "TestSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

QPixmap pic(int size, const QColor &colour)
{
    QPixmap p(size, size);
    p.fill(colour);
    return p;
}

// Deferred deletes are not delivered by a plain processEvents() outside a running event loop, so
// they are sent here by type; the null receiver means for all objects.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Figures
{
    qint64 total = 0;
    // -1 marks "no sample yet", so the first time replaces it instead of losing to it: 5 then 3
    // gives 5, then 3.
    qint64 best = -1;
    qint64 worst = 0;
    int rounds = 0;

    void add(qint64 ns)
    {
        total += ns;
        best = best < 0 ? ns : std::min(best, ns);
        worst = std::max(worst, ns);
        ++rounds;
    }
    void print(const char *what) const
    {
        // Divides by the round count, so at least one add() must have come first. Times are kept
        // in ns; 1e6 turns them into ms.
        std::printf("%-44s mean %7.3f ms  min %7.3f ms  max %7.3f ms\n", what, total / 1e6 / rounds, best / 1e6,
                    worst / 1e6);
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which is when the platform plugin is chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number; the lower bound turns that into one round and keeps
    // the mean's divisor above zero.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    testSessionSlot() = std::make_unique<ProgramSession>(dir.path(), QStringLiteral("en_US"));

    QWidget holder;
    holder.resize(600, 400);
    IoControlArea area(&holder);
    area.inputPanel()->init(pic(40, Qt::red), pic(40, Qt::black));
    area.outputPanel()->init(pic(24, Qt::green), pic(24, Qt::gray), pic(16, Qt::darkGreen), pic(16, Qt::darkGray),
                       pic(16, Qt::blue));
    // What the main window does with the report.
    QObject::connect(&area, &IoControlArea::neededHeightChanged, &holder,
                     [&holder](int height) { holder.resize(holder.width(), height); });
    holder.show();
    area.sizeChange();
    QCoreApplication::processEvents();

    const auto setCounts = [&area](int out, int in, int pwm) {
        area.setOutCount(out);
        area.setInCount(in);
        area.setPwmCount(pwm);
        // Inside the timed part, so the cost of destroying the replaced controls counts too.
        flushDeletes();
    };

    Figures fromSmall, same, painted;
    const auto measure = [&](Figures &f, const std::function<void()> &before, bool paint) {
        before();
        // Drains what before() left behind, so its repaint is not charged to the timed part.
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        setCounts(24, 24, 2);
        if (paint)
            QCoreApplication::processEvents();
        f.add(t.nsecsElapsed());
        // Checked after the time is taken. The terms add up to 1151, a height the holder only gets
        // through neededHeightChanged, so a rebuild that skipped the re-stacking ends the run.
        if (area.outCount() != 24 || area.inCount() != 24 || area.pwmCount() != 2 ||
            holder.height() != 140 + 101 + 8 * 45 + 15 + 46 + 4 * 70 + 15 + 169 + 25) {
            std::fprintf(stderr, "unexpected layout: height %d\n", holder.height());
            std::exit(1);
        }
    };

    for (int i = 0; i < rounds; ++i) {
        measure(fromSmall, [&] { setCounts(4, 4, 2); }, false);
        // Needs no preparation: the measurement before it left the panels at 24/24/2. The order of
        // these three calls therefore matters.
        measure(same, [] {}, false);
        measure(painted, [&] { setCounts(4, 4, 2); }, true);
    }

    std::printf("I/O panels: 24 outputs, 24 inputs, 2 PWM channels, %d rounds (goal < 20 ms)\n", rounds);
    fromSmall.print("rebuild from 4/4/2");
    same.print("rebuild from 24/24/2");
    painted.print("rebuild from 4/4/2 and repaint");
    // Ends the session while its temporary folder still exists; dir removes it when main returns.
    testSessionSlot().reset();
    return 0;
}
