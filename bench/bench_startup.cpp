// Start-up of the tool to an idle main window, side by side with a bare Qt
// main window (a menu, a status bar and a list), each in a process of its
// own started the same way, alternating round by round. The tool runs on the
// fake endpoint and sockets (nothing is sent or bound) over a settings folder
// holding a list of 20 devices and no welcome screen.
// Usage: bench_startup [rounds]        (children: bench_startup bare|tool FOLDER)
#include "FakeServices.h"

#include "application/ToolApplication.h"
#include "mainwindow/MainWindow.h"
#include "widgets/Controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

constexpr int ChildLimitMs = 20000;

// Once the window is shown and painted, the child says so and ends.
void reportWhenIdle(const std::function<QWidget *()> &window)
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, window] {
        QWidget *w = window();
        if (!w || !w->isVisible())
            return;
        poll->stop();
        QCoreApplication::processEvents();
        w->repaint();
        std::puts("idle");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    poll->start(0);
    QTimer::singleShot(ChildLimitMs, qApp, [] { QCoreApplication::exit(3); });
}

int runBare(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    QMenu *menu = w.menuBar()->addMenu(QStringLiteral("Device"));
    for (const char *entry : {"Welcome", "Upgrade", "Exit"})
        menu->addAction(QString::fromLatin1(entry));
    w.menuBar()->addMenu(QStringLiteral("Help"))->addAction(QStringLiteral("About"));
    for (int i = 0; i < 3; ++i)
        w.statusBar()->addWidget(new QLabel(QStringLiteral("ready")));
    auto *list = new QListWidget;
    for (int i = 0; i < 20; ++i)
        list->addItem(QStringLiteral("Controller %1").arg(i));
    w.setCentralWidget(list);
    w.resize(1000, 700);
    w.show();
    reportWhenIdle([&w] { return &w; });
    return app.exec();
}

int runTool(int argc, char **argv, const QString &folder)
{
    QApplication app(argc, argv);
    installFontSubstitutes();
    FakeServices services;
    ToolApplication tool(services, folder);
    tool.createForms();
    tool.run();
    reportWhenIdle([&tool] { return static_cast<QWidget *>(tool.mainWindow()); });
    const int result = app.exec();
    tool.finish();
    return result;
}

bool writeSettings(const QString &folder)
{
    QFile f(folder + QStringLiteral("/program.ini"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text = "[System]\r\nLanguage=0\r\nWelcomScreen=0\r\nGPIOPort=8899\r\n[DevList]\r\nCount=20\r\n";
    for (int i = 0; i < 20; ++i)
        text += "[" + QByteArray::number(i) + "]\r\nIsRemote=0\r\nIP=10.66.0." + QByteArray::number(i + 11)
                + "\r\nName=Controller " + QByteArray::number(i) + "\r\nMAC=D8 B0 4C 00 00 "
                + QByteArray::number(i + 16, 16).toUpper() + "\r\n";
    return f.write(text) == text.size();
}

// Milliseconds from starting the child to its "idle", or -1.
double startChild(const QString &program, const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    child.start(program, arguments);
    double ms = -1;
    while (child.waitForReadyRead(ChildLimitMs)) {
        if (child.readAll().contains("idle")) {
            ms = t.nsecsElapsed() / 1e6;
            break;
        }
    }
    if (!child.waitForFinished(ChildLimitMs)) {
        child.kill();
        child.waitForFinished();
    }
    return ms;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && !std::strcmp(argv[1], "bare"))
        return runBare(argc, argv);
    if (argc > 2 && !std::strcmp(argv[1], "tool"))
        return runTool(argc, argv, QString::fromLocal8Bit(argv[2]));

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir dir;
    if (!dir.isValid() || !writeSettings(dir.path())) {
        std::fprintf(stderr, "cannot write program.ini\n");
        return 1;
    }
    const QString self = QString::fromLocal8Bit(argv[0]);
    QList<double> bare, tool;
    // One of each first, not counted: both find the libraries and fonts cached.
    startChild(self, {QStringLiteral("bare")});
    startChild(self, {QStringLiteral("tool"), dir.path()});
    for (int r = 0; r < rounds; ++r) {
        const double b = startChild(self, {QStringLiteral("bare")});
        const double t = startChild(self, {QStringLiteral("tool"), dir.path()});
        if (b < 0 || t < 0) {
            std::fprintf(stderr, "a child did not reach an idle window\n");
            return 1;
        }
        bare << b;
        tool << t;
    }
    std::printf("start-up to an idle main window, median of %d rounds\n", rounds);
    std::printf("bare Qt main window  %8.1f ms\n", median(bare));
    std::printf("tool main window     %8.1f ms\n", median(tool));
    std::printf("ratio                %8.2f\n", median(tool) / median(bare));
    return 0;
}
