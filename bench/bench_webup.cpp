// Time of a full web page upgrade: the real main window and upgrade window
// with the platform's sockets (offscreen) send a 133,120-byte image, 261
// acknowledged blocks, to a simulated controller; plus the window's build of
// a 200-file folder, events let through as during a real build.
// Runs inside the test LAN: bench/bench_webup.sh starts it.
//   bench_webup HOST [rounds] [image-out file of the simulator]

#include "TestSettings.h"
#include "UpgradeDialogControls.h"
#include "session/ProgramTexts.h"
#include "mainwindow/MainWindow.h"
#include "widgets/Controls.h"
#include "webup/UpgradeDialog.h"
#include "webimage/WebImage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// The folder dialog answers at once, so only the build is timed.
class FolderDialogs : public Dialogs
{
public:
    // Keeps the text instead of showing a box that would block the run; main takes any entry here
    // as a failed build.
    void message(QWidget *, const QString &text) override { Messages << text; }
    bool yesNo(QWidget *, const QString &) override { return false; }
    bool inputQuery(QWidget *, const QString &, const QString &, QString *) override { return false; }
    QString selectFolder(QWidget *, const QString &, const QString &) override { return Folder; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString Folder;
    QStringList Messages;
};

// Hands the main window and the upgrade window the same Folders object, so main can set the next
// folder and read the messages in one place.
class BenchServices : public QtServices
{
public:
    Dialogs &getDialogs() override { return Folders; }
    FolderDialogs Folders;
};

// True only if the file opened and every byte was accepted; the file closes on return.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

double ms(qint64 ns)
{
    return ns / 1e6;
}

// Prints the figures; returns the median.
qint64 report(const char *what, QList<qint64> ns, const char *goal)
{
    std::sort(ns.begin(), ns.end());
    const qint64 median = ns.at(ns.size() / 2);
    std::printf("%s: min %.1f ms  median %.1f ms  max %.1f ms over %lld rounds (%s)\n", what, ms(ns.first()),
                ms(median), ms(ns.last()), qint64(ns.size()), goal);
    return median;
}

} // namespace

// Drives the windows through their own buttons in two parts: 20 timed builds of the small folder,
// then timed uploads of one image of the largest size. Returns 2 for a missing host and 1 for a
// failed step or round; the goals are printed, not enforced.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Taken from the application rather than argv, after Qt has removed the options it handles
    // itself, so the positions below hold.
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_webup HOST [rounds] [image-out file]\n");
        return 2;
    }
    const QString host = args.at(1);
    const int rounds = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 10;
    const QString imageOut = args.size() > 3 ? args.at(3) : QString();

    QTemporaryDir appDir;
    QTemporaryDir small;
    QTemporaryDir full;
    if (!appDir.isValid() || !small.isValid() || !full.isValid())
        return 1;
    installFontSubstitutes();
    OpenTestSettings(appDir.path());
    int rc = 0;
    {
        // Declared before the windows that use it, so it is destroyed after them. The block ends
        // their lives before CloseTestSettings runs.
        BenchServices services;
        MainWindow main(testSession(), services);
        // Works on the main window's own upload object, the same one whose signals are counted
        // below.
        UpgradeDialog webUp(testSession(), main.engine().upload(), services.getDialogs());
        const auto info = [&] { return infoLabel(webUp)->text(); };

        // 10 folders of 20 files, 500 bytes each.
        for (int d = 0; d < 10; ++d) {
            const QString sub = small.path() + QStringLiteral("/pages%1").arg(d);
            QDir().mkpath(sub);
            for (int f = 0; f < 20; ++f)
                writeFile(sub + QStringLiteral("/page%1.html").arg(f, 2, 10, QLatin1Char('0')), QByteArray(500, char('a' + f)));
        }
        services.Folders.Folder = small.path();
        QList<qint64> builds;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            // The click returns once the build is done, so the time around it covers the whole
            // build.
            folderButton(webUp)->click();
            builds << t.nsecsElapsed();
        }
        if (!services.Folders.Messages.isEmpty() || !info().startsWith(langText(QStringLiteral("lang_Hint_CanUpgrade")))) {
            std::fprintf(stderr, "build of the 200-file folder failed: %s\n", qPrintable(info()));
            return 1;
        }
        report("window build, 200 files", builds, "goal < 50 ms");

        // One file that makes the largest image: 4 + 9 name bytes + data,
        // 4 zero bytes, one 16-byte entry = 133120.
        QByteArray data(int(WebImageMaxSize) - 33, Qt::Uninitialized);
        // The i >> 9 term shifts the pattern by one every 512 bytes: byte 0 is 0 and byte 512 is
        // 1. Without it the data would repeat every 256 bytes, and neighbouring blocks that were
        // swapped could pass the image comparison.
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = char((i * 131 + (i >> 9)) & 0xFF);
        writeFile(full.path() + QStringLiteral("/big.bin"), data);
        services.Folders.Folder = full.path();
        folderButton(webUp)->click();
        // The block and reply counts below hold only for an image of exactly this size.
        if (webUp.webImageSize() != WebImageMaxSize) {
            std::fprintf(stderr, "image of %lld bytes, not %lld\n", webUp.webImageSize(), WebImageMaxSize);
            return 1;
        }

        const QString complete = langText(QStringLiteral("lang_Hint_UpgradeComplete"));
        QEventLoop loop;
        int reads = 0;
        QObject::connect(&main.engine().upload(), &WebUpload::bytesReceived, &loop, [&] { ++reads; });
        // Completed, or ended any other way.
        QObject::connect(&main.engine().upload(), &WebUpload::reported, &loop, [&](WebUpload::Event e) {
            // These two events come on the way to a transfer, so the wait goes on; every other one
            // ends the round, and the label text then tells success from failure.
            if (e != WebUpload::Event::Connecting && e != WebUpload::Event::Connected)
                loop.quit();
        });
        // Ends the wait when no final event comes; the round then fails on its text instead of
        // hanging.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);

        QList<qint64> upgrades;
        addressEdit(webUp)->setText(host);
        for (int i = 0; i < rounds; ++i) {
            // A file left from the round before could otherwise pass for this round's result.
            if (!imageOut.isEmpty())
                QFile::remove(imageOut);
            reads = 0;
            // Clears the last round's completion text, which would make a round that timed out
            // look complete.
            webUp.info(QString());
            deadline.start(10000);
            QElapsedTimer t;
            t.start();
            uploadButton(webUp)->click();
            loop.exec();
            // Taken before the checks, so reading back the received image is not part of the time.
            const qint64 ns = t.nsecsElapsed();
            deadline.stop();
            if (info() != complete) {
                std::fprintf(stderr, "round %d ended with \"%s\"\n", i, qPrintable(info()));
                rc = 1;
                break;
            }
            // Ready and 261 acknowledgements, each in its own read.
            if (reads != 262) {
                std::fprintf(stderr, "round %d: %d replies, expected 262\n", i, reads);
                rc = 1;
                break;
            }
            if (!imageOut.isEmpty()) {
                QFile out(imageOut);
                if (!out.open(QIODevice::ReadOnly) || out.readAll() != webUp.webImage()) {
                    std::fprintf(stderr, "round %d: the device's image differs\n", i);
                    rc = 1;
                    break;
                }
            }
            // Reached only by rounds that passed every check. A failed round leaves the loop, but
            // the times gathered before it are still reported.
            upgrades << ns;
        }
        // Empty when the first round failed, and report cannot take an empty list.
        if (!upgrades.isEmpty()) {
            const qint64 median = report("upgrade of 133120 bytes, 261 blocks", upgrades, "goal < 1000 ms");
            // A median of 522 ms, for example, gives 2.000 ms per block.
            std::printf("per acknowledged block (median round): %.3f ms\n", ms(median) / 261);
        }
    }
    CloseTestSettings();
    return rc;
}
