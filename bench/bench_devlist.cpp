// Loading a saved list of 250 devices and showing their tiles. program.ini is
// written into a temporary folder; the main window uses the fake endpoint and
// socket (nothing is sent or bound). Figures:
//   first   building the main window, which loads the list, and showing it
//           until its first paint is done, for the first time in the process
//           (after a main window without a list brought Qt and its fonts up)
//   start   the same again
//   reload  emptying the device list, loadDevList and the repaint of the shown window
//   read    readDevList alone (the settings file)
//   tiles   emptying the device list and adding the same entries, with the
//           tiles that follow and the repaint, without the file
//   scroll  one page down the list and the repaint, each page of the list in turn
//   filter  typing a filter text that leaves one device, and emptying it, each
//           with the repaint
// Usage: bench_devlist [rounds] [devices]
#include "DeviceSideControls.h"
#include "BenchProgramIni.h"
#include "FakeServices.h"

#include "TestSettings.h"
#include "devices/DeviceListView.h"
#include "mainwindow/MainWindow.h"
#include "widgets/Controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Figures
{
    QList<qint64> ns;
    void add(qint64 v) { ns << v; }
    void print(const char *what) const
    {
        QList<qint64> s = ns;
        std::sort(s.begin(), s.end());
        qint64 total = 0;
        for (qint64 v : s)
            total += v;
        std::printf("%-8s rounds %3lld  mean %8.2f ms  median %8.2f ms  best %8.2f ms  worst %8.2f ms\n", what,
                    qlonglong(s.size()), total / 1e6 / s.size(), s.at(s.size() / 2) / 1e6, s.first() / 1e6,
                    s.last() / 1e6);
    }
};

void paintNow(MainWindow &w)
{
    QCoreApplication::processEvents();
    w.repaint();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int devices = argc > 2 ? std::max(1, std::atoi(argv[2])) : 250;

    QTemporaryDir dir;
    if (!dir.isValid() || !writeProgramIni(dir.path(), devices)) {
        std::fprintf(stderr, "cannot write program.ini\n");
        return 1;
    }
    installFontSubstitutes();
    testSessionSlot() = std::make_unique<ProgramSession>(dir.path(), QStringLiteral("en_US"));
    testSession().setChinese(false);

    // What the program has done before its main window loads the list: Qt,
    // its fonts and styles are up (here through a main window with no list).
    {
        QTemporaryDir empty;
        testSession().openSettings(empty.path());
        FakeServices services;
        MainWindow w(testSession(), services);
        w.show();
        paintNow(w);
        testSession().closeSettings();
    }
    testSession().openSettings(dir.path());

    Figures first, start, reload, read, build, scroll, filter;
    int tiles = 0;
    for (int r = 0; r < rounds; ++r) {
        FakeServices services;
        QElapsedTimer t;
        t.start();
        auto w = std::make_unique<MainWindow>(testSession(), services);
        w->show();
        paintNow(*w);
        // The first load is the one a program start does: nothing of the tiles is warm yet.
        (r == 0 ? first : start).add(t.nsecsElapsed());
        tiles = w->deviceSide()->list()->count();

        t.restart();
        w->engine().devices().clear();
        w->loadDevList();
        paintNow(*w);
        reload.add(t.nsecsElapsed());
        if (w->deviceSide()->list()->count() != devices) {
            std::fprintf(stderr, "loaded %d tiles, expected %d\n", w->deviceSide()->list()->count(), devices);
            return 1;
        }
        t.restart();
        const DeviceListData data = testSession().readDeviceList();
        read.add(t.nsecsElapsed());

        t.restart();
        w->engine().devices().clear();
        w->engine().devices().addEntries(data.entries);
        paintNow(*w);
        build.add(t.nsecsElapsed());

        // Page by page down the list, as the Page Down key scrolls it.
        QScrollBar *bar = w->deviceSide()->list()->verticalScrollBar();
        bar->setValue(0);
        paintNow(*w);
        while (bar->value() < bar->maximum()) {
            t.restart();
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            paintNow(*w);
            scroll.add(t.nsecsElapsed());
        }

        const QString last = w->engine().devices().at(devices - 1).nameText();
        t.restart();
        deviceFilterEdit(w.get())->setText(last);
        paintNow(*w);
        filter.add(t.nsecsElapsed());
        if (w->deviceSide()->list()->shownCount() < 1) {
            std::fprintf(stderr, "the filter left no device\n");
            return 1;
        }
        t.restart();
        deviceFilterEdit(w.get())->clear();
        paintNow(*w);
        filter.add(t.nsecsElapsed());

        // Closing would write the list back; the file stays as the benchmark made it.
        w.reset();
    }
    std::printf("device list of %d tiles (%d loaded)\n", devices, tiles);
    first.print("first");
    if (!start.ns.isEmpty())
        start.print("start");
    reload.print("reload");
    read.print("read");
    build.print("tiles");
    scroll.print("scroll");
    filter.print("filter");

    testSession().closeSettings();
    testSessionSlot().reset();
    return 0;
}
