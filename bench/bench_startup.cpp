// Start-up of the tool to an idle main window, beside bare Qt programs, each
// in a process of its own, the modes alternating within a round and their
// order turned round every other round. A child reports once idle: its CPU
// time (user and system, all threads) and peak resident memory; the parent
// adds the wall time from starting it.
//   bare      a main window with a menu, a status bar and a list
//   bare2     what the tool has to show: a 651 x 690 welcome window with a
//             drawn picture until its first paint, then a maximized main
//             window with menus, a three-panel status bar, a list and a form;
//             in English as the tool here, whose menus offer the other
//             language by its own name ("中文", drawn from a fallback font)
//   tool      the tool over a settings folder as a build leaves it (the
//             welcome pictures in img/), 20 saved devices, the welcome
//             window on: the start is clicked as soon as it has painted
//   tool-skip the same with the welcome window off: it still shows until
//             its first paint, then hands over by itself
//   tool-0, tool-250, tool-1000   the welcome window on, that many devices
// The tool runs on the fake endpoint and sockets: nothing is sent or bound.
// Usage: bench_startup [rounds]   (children: bench_startup bare|bare2|tool START_NS [FOLDER])
#include "BenchProgramIni.h"
#include "FakeServices.h"
#include "WelcomeWindowControls.h"

#include "application/ToolApplication.h"
#include "devices/DeviceListView.h"
#include "mainwindow/MainWindow.h"
#include "widgets/Controls.h"
#include "windows/WelcomeWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int ChildLimitMs = 20000;

// The monotonic clock the parent and its children share, in nanoseconds.
qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Calls back once after the first paint of a window has been done.
class FirstPaint : public QObject
{
public:
    FirstPaint(QWidget *window, std::function<void()> then, QObject *parent)
        : QObject(parent), m_then(std::move(then))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_then) {
            watched->removeEventFilter(this);
            // The children paint after the window: go on once all of it is done.
            QTimer::singleShot(0, parent(), std::move(m_then));
            m_then = nullptr;
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

// Times since the parent started the child, and the line that reports them.
struct ChildTimes
{
    qint64 startNs = 0;
    double builtMs = -1;    // the windows made (the tool: the list loaded)
    double welcomeMs = -1;  // the welcome window painted
    double mainMs = -1;     // the main window painted
    int devices = -1;       // tiles in the main window's list

    double since() const { return (monotonicNs() - startNs) / 1e6; }
};

// The main window has painted: once the events that came of it are handled,
// the child reports and ends.
void reportIdle(ChildTimes &times)
{
    times.mainMs = times.since();
    QTimer::singleShot(0, qApp, [&times] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                             + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        std::printf("idle %.3f %ld %.3f %.3f %.3f %d\n", cpuMs, usage.ru_maxrss, times.builtMs, times.welcomeMs,
                    times.mainMs, times.devices);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

void limitChild()
{
    QTimer::singleShot(ChildLimitMs, qApp, [] { QCoreApplication::exit(3); });
}

void addBareMenus(QMainWindow &w)
{
    QMenu *menu = w.menuBar()->addMenu(QStringLiteral("Device"));
    for (const char *entry : {"Welcome", "Upgrade", "Exit"})
        menu->addAction(QString::fromLatin1(entry));
    w.menuBar()->addMenu(QStringLiteral("Help"))->addAction(QStringLiteral("About"));
}

int runBare(int argc, char **argv, ChildTimes &times)
{
    QApplication app(argc, argv);
    QMainWindow w;
    addBareMenus(w);
    for (int i = 0; i < 3; ++i)
        w.statusBar()->addWidget(new QLabel(QStringLiteral("ready")));
    auto *list = new QListWidget;
    for (int i = 0; i < 20; ++i)
        list->addItem(QStringLiteral("Controller %1").arg(i));
    w.setCentralWidget(list);
    w.resize(1000, 700);
    times.builtMs = times.since();
    times.devices = list->count();
    new FirstPaint(&w, [&times] { reportIdle(times); }, &app);
    w.show();
    limitChild();
    return app.exec();
}

// A picture of the welcome window's kind: a pale band with a gradient
// banner and its texts, a start button and three link strips.
QPixmap drawWelcomePicture(const QSize &size)
{
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(QRect(0, 0, size.width(), 305), QColor(245, 249, 252));
    QLinearGradient screen(0, 19, 0, 282);
    screen.setColorAt(0, QColor(0x2A, 0x74, 0xC0));
    screen.setColorAt(1, QColor(0x18, 0x58, 0x99));
    QPainterPath banner;
    banner.addRoundedRect(QRectF(36, 90, 578, 190), 12, 12);
    p.fillPath(banner, screen);
    QFont title = p.font();
    title.setPixelSize(22);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0x18, 0x58, 0x99));
    p.drawText(QRect(36, 19, 578, 40), Qt::AlignCenter, QStringLiteral("Your devices, anywhere"));
    QFont small = title;
    small.setPixelSize(13);
    small.setBold(false);
    p.setFont(small);
    p.setPen(QColor(0x5A, 0x6B, 0x7D));
    p.drawText(QRect(36, 52, 578, 24), Qt::AlignCenter, QStringLiteral("Set up and control network I/O controllers"));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(70 + i * 180, 120, 140, 120), 8, 8);
    QLinearGradient button(0, 288, 0, 337);
    button.setColorAt(0, QColor(0x4C, 0xAF, 0x50));
    button.setColorAt(1, QColor(0x2E, 0x7D, 0x32));
    p.setBrush(button);
    p.drawRoundedRect(QRectF(367, 288, 283, 49), 10, 10);
    p.setPen(Qt::white);
    title.setPixelSize(20);
    p.setFont(title);
    p.drawText(QRect(367, 288, 283, 49), Qt::AlignCenter, QStringLiteral("Start here"));
    for (int i = 0; i < 3; ++i) {
        const QRect strip(25, 356 + i * 78, 601, 78);
        QLinearGradient shade(strip.topLeft(), strip.bottomLeft());
        shade.setColorAt(0, QColor(0xF4, 0xF8, 0xFC));
        shade.setColorAt(1, Qt::white);
        p.fillRect(strip.adjusted(0, 0, 0, -2), shade);
        p.setPen(QColor(24, 88, 153));
        p.setFont(small);
        p.drawText(strip.adjusted(64, 6, 0, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Related link %1").arg(i + 1));
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawText(strip.adjusted(64, 26, -20, 0), Qt::TextWordWrap,
                   QStringLiteral("What this page tells, in a line or two of grey text below its heading."));
    }
    p.setPen(QColor(24, 88, 153));
    p.drawLine(0, 600, size.width(), 600);
    return picture;
}

QMainWindow *newBareMainWindow()
{
    auto *w = new QMainWindow;
    QMenu *device = w->menuBar()->addMenu(QStringLiteral("Device"));
    device->addAction(QStringLiteral("Show welcome window"))->setCheckable(true);
    for (const char *entry : {"Upgrade web pages", "Export device list...", "Import device list...",
                              "Apply settings..."})
        device->addAction(QString::fromLatin1(entry));
    device->addSeparator();
    device->addAction(QStringLiteral("Exit"));
    w->menuBar()->addAction(QString::fromUtf8("中文(&L)"));
    w->menuBar()->addMenu(QStringLiteral("Help"))->addAction(QStringLiteral("About"));
    for (const int width : {250, 150, 200}) {
        auto *panel = new QLabel(QStringLiteral(" ready"));
        panel->setFixedWidth(width);
        panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        w->statusBar()->addWidget(panel);
    }

    auto *central = new QWidget;
    // As large as the tool's main window at least, so both draw as much.
    central->setMinimumSize(MainWindow::ClientWidth, MainWindow::ClientHeight);
    auto *row = new QHBoxLayout(central);
    auto *column = new QVBoxLayout;
    auto *filter = new QLineEdit;
    filter->setPlaceholderText(QStringLiteral("Filter"));
    column->addWidget(filter);
    auto *list = new QListWidget;
    for (int i = 0; i < 20; ++i)
        list->addItem(QStringLiteral("Controller %1  10.66.0.%2").arg(i).arg(i + 11));
    column->addWidget(list, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QPushButton(QStringLiteral("Search")));
    buttons->addWidget(new QPushButton(QStringLiteral("Add")));
    column->addLayout(buttons);
    row->addLayout(column);
    auto *form = new QFormLayout;
    for (const char *caption : {"Name", "MAC", "Static IP", "Gateway", "Subnet mask", "HTTP port", "UPnP port",
                                "Device ID", "User", "Password"})
        form->addRow(QString::fromLatin1(caption), new QLineEdit);
    auto *ipType = new QComboBox;
    ipType->addItems({QStringLiteral("DHCP"), QStringLiteral("Static IP")});
    form->addRow(QStringLiteral("IP type"), ipType);
    auto *actions = new QHBoxLayout;
    for (const char *caption : {"Set", "Save and restart", "Upgrade"})
        actions->addWidget(new QPushButton(QString::fromLatin1(caption)));
    form->addRow(actions);
    row->addLayout(form, 1);
    w->setCentralWidget(central);
    w->setWindowState(Qt::WindowMaximized);
    return w;
}

int runBare2(int argc, char **argv, ChildTimes &times)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    constexpr QSize welcomeSize(651, 690);
    QMainWindow welcome;
    welcome.menuBar()->addAction(QStringLiteral("Start"));
    welcome.menuBar()->addAction(QString::fromUtf8("中文(&L)"));
    auto *board = new QWidget;
    auto *picture = new QLabel(board);
    const int pictureHeight = welcomeSize.height() - welcome.menuBar()->sizeHint().height();
    picture->setPixmap(drawWelcomePicture(QSize(welcomeSize.width(), pictureHeight)));
    picture->setGeometry(0, 0, welcomeSize.width(), pictureHeight);
    auto *again = new QCheckBox(QStringLiteral("Show this window at every start"), board);
    again->setGeometry(32, 617, 260, 17);
    welcome.setCentralWidget(board);
    welcome.setFixedSize(welcomeSize);
    times.builtMs = times.since();

    std::unique_ptr<QMainWindow> main;
    new FirstPaint(&welcome, [&] {
        times.welcomeMs = times.since();
        welcome.close();
        // Made only now that it is needed.
        main.reset(newBareMainWindow());
        times.devices = main->findChild<QListWidget *>()->count();
        new FirstPaint(main.get(), [&times] { reportIdle(times); }, &app);
        main->show();
    }, &app);
    welcome.show();
    limitChild();
    return app.exec();
}

int runTool(int argc, char **argv, ChildTimes &times, const QString &folder)
{
    QApplication app(argc, argv);
    installFontSubstitutes();
    FakeServices services;
    ToolApplication tool(services, folder);
    tool.createForms();
    times.builtMs = times.since();
    MainWindow *main = tool.mainWindow();
    WelcomeWindow *welcome = tool.welcome();
    times.devices = main->deviceSide()->list() ? main->deviceSide()->list()->count() : -1;
    new FirstPaint(main, [&times] { reportIdle(times); }, &app);
    // The user's click on the start picture, as soon as the window shows
    // it; the window itself hands over so when it is not wanted.
    new FirstPaint(startPanel(*welcome), [&times, &tool, welcome] {
        times.welcomeMs = times.since();
        if (tool.session()->welcomeScreen() && welcome->isVisible())
            welcome->requestStart();
    }, &app);
    tool.run();
    limitChild();
    const int result = app.exec();
    tool.finish();
    return result;
}

struct Sample
{
    double wallMs = -1;
    double cpuMs = -1;
    double rssMb = -1;
    double builtMs = -1;
    double welcomeMs = -1;
    double mainMs = -1;
    int devices = -1;
};

// Starts the child and reads its report, or nothing when it had none.
std::optional<Sample> startChild(const QString &program, const QString &mode, const QString &folder)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 start = monotonicNs();
    QStringList arguments{mode, QString::number(start)};
    if (!folder.isEmpty())
        arguments << folder;
    child.start(program, arguments);
    QByteArray out;
    std::optional<Sample> sample;
    while (!out.contains('\n') && child.waitForReadyRead(ChildLimitMs))
        out += child.readAll();
    const double wall = (monotonicNs() - start) / 1e6;
    if (out.startsWith("idle ")) {
        const QList<QByteArray> f = out.trimmed().split(' ');
        if (f.size() == 7) {
            sample = Sample{wall, f[1].toDouble(), f[2].toDouble() / 1024, f[3].toDouble(), f[4].toDouble(),
                            f[5].toDouble(), f[6].toInt()};
        }
    }
    if (!child.waitForFinished(ChildLimitMs)) {
        child.kill();
        child.waitForFinished();
    }
    return sample;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

struct Mode
{
    Mode(const char *name, const char *label, int devices = -1, bool welcome = true)
        : name(name), label(label), devices(devices), welcome(welcome)
    {
    }

    const char *name;
    const char *label;
    int devices;  // a settings folder with that many; none for a bare mode
    bool welcome;
    QList<Sample> samples;
    std::unique_ptr<QTemporaryDir> folder;

    double med(double Sample::*field) const
    {
        QList<double> v;
        for (const Sample &s : samples)
            v << s.*field;
        return median(v);
    }
};

// The welcome pictures the build wrote beside the program, as a user's
// settings folder of a built tool holds them.
bool copyPictures(const QString &to)
{
    const QDir from(QCoreApplication::applicationDirPath() + QStringLiteral("/img"));
    const QStringList files = from.entryList({QStringLiteral("*.png")}, QDir::Files);
    if (files.isEmpty() || !QDir(to).mkpath(QStringLiteral("img")))
        return false;
    for (const QString &file : files) {
        if (!QFile::copy(from.filePath(file), to + QStringLiteral("/img/") + file))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 2) {
        ChildTimes times;
        times.startNs = std::strtoll(argv[2], nullptr, 10);
        if (!std::strcmp(argv[1], "bare"))
            return runBare(argc, argv, times);
        if (!std::strcmp(argv[1], "bare2"))
            return runBare2(argc, argv, times);
        if (argc > 3 && !std::strcmp(argv[1], "tool"))
            return runTool(argc, argv, times, QString::fromLocal8Bit(argv[3]));
        std::fprintf(stderr, "unknown child mode %s\n", argv[1]);
        return 2;
    }

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // For the program's own folder and the pictures beside it.
    QCoreApplication app(argc, argv);
    Mode modes[] = {
        {"bare2", "bare Qt, welcome then main window", -1},
        {"tool", "tool, welcome window, 20 devices", 20},
        {"bare", "bare Qt main window alone", -1},
        {"tool-skip", "tool, welcome off (hands over), 20", 20, false},
        {"tool-0", "tool, welcome window, empty list", 0},
        {"tool-250", "tool, welcome window, 250 devices", 250},
        {"tool-1000", "tool, welcome window, 1000 devices", 1000},
    };
    bool pictures = true;
    for (Mode &m : modes) {
        if (m.devices < 0)
            continue;
        m.folder = std::make_unique<QTemporaryDir>();
        if (!m.folder->isValid() || !writeProgramIni(m.folder->path(), m.devices, m.welcome)) {
            std::fprintf(stderr, "cannot write program.ini\n");
            return 1;
        }
        pictures = copyPictures(m.folder->path()) && pictures;
    }
    if (!pictures)
        std::fprintf(stderr, "no welcome pictures beside the program (build tarvex_img): the tool starts without img/\n");

    const QString self = QCoreApplication::applicationFilePath();
    const auto run = [&self](Mode &m) {
        const QString mode = QString::fromLatin1(m.devices < 0 ? m.name : "tool");
        return startChild(self, mode, m.folder ? m.folder->path() : QString());
    };
    // One of each first, not counted: all find the libraries and fonts cached.
    for (Mode &m : modes)
        run(m);
    const int count = int(std::size(modes));
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < count; ++i) {
            Mode &m = modes[r % 2 ? count - 1 - i : i];
            const std::optional<Sample> s = run(m);
            if (!s) {
                std::fprintf(stderr, "%s did not reach an idle main window\n", m.name);
                return 1;
            }
            if (m.devices >= 0 && s->devices != m.devices) {
                std::fprintf(stderr, "%s listed %d devices, not %d\n", m.name, s->devices, m.devices);
                return 1;
            }
            m.samples << *s;
        }
    }

    const auto find = [&modes](const char *name) -> Mode & {
        return *std::find_if(std::begin(modes), std::end(modes), [name](const Mode &m) { return !std::strcmp(m.name, name); });
    };
    std::printf("start-up to an idle main window, median of %d rounds\n", rounds);
    std::printf("  CPU: the child's user and system time when idle; wall: from starting it until it said so;\n"
                "  RSS: its peak; built, welcome, main: from the start until the windows were made\n"
                "  (the tool's list loaded), the welcome window and the main window had painted\n");
    std::printf("%-36s %8s %8s %8s %8s %8s %8s\n", "", "CPU ms", "wall ms", "RSS MB", "built", "welcome", "main");
    const auto column = [](double ms) {
        if (ms < 0)
            std::printf(" %8s", "-");
        else
            std::printf(" %8.1f", ms);
    };
    for (const Mode &m : modes) {
        std::printf("%-36s", m.label);
        for (double Sample::*field : {&Sample::cpuMs, &Sample::wallMs, &Sample::rssMb, &Sample::builtMs,
                                      &Sample::welcomeMs, &Sample::mainMs})
            column(m.med(field));
        std::printf("\n");
    }
    const auto ratios = [](const char *what, const Mode &a, const Mode &b) {
        std::printf("%-36s CPU %5.2f   wall %5.2f   RSS %5.2f\n", what, a.med(&Sample::cpuMs) / b.med(&Sample::cpuMs),
                    a.med(&Sample::wallMs) / b.med(&Sample::wallMs), a.med(&Sample::rssMb) / b.med(&Sample::rssMb));
    };
    ratios("tool / bare2 (both welcome first)", find("tool"), find("bare2"));
    ratios("tool, welcome off / bare (as before)", find("tool-skip"), find("bare"));
    ratios("250 devices / empty list (<= 1.10)", find("tool-250"), find("tool-0"));
    const Mode &big = find("tool-1000");
    std::printf("1000 devices: list loaded %.1f ms, shown %.1f ms after the start (< 150), idle %.1f ms\n",
                big.med(&Sample::builtMs), big.med(&Sample::mainMs), big.med(&Sample::wallMs));
    return 0;
}
