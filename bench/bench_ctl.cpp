// tarvexctl against its bounds, inside the test LAN (bench_ctl.sh):
//   search  wall time of "tarvexctl search" with N simulated devices against
//           the protocol's own bound, 2000 ms + 200 ms x (N + 1)
//   upload  "tarvexctl upload" of a 133,120-byte image against the minimal
//           client bench_minupload, alternating, same device and LAN
//   start   "tarvexctl --version" against a bare QCoreApplication program
// Prints medians; every run is bounded.
//   bench_ctl BIN_DIR DEVICES ROUNDS ADDRESS IMAGE

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTextStream>

#include <algorithm>

namespace {

// Wall time of one run in ms, or -1 when it failed.
double timed(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (out)
        *out = p.readAllStandardOutput();
    return ms;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 6)
        return 2;
    const QString bin = a.at(1);
    const int devices = a.at(2).toInt();
    const int rounds = a.at(3).toInt();
    const QString address = a.at(4);
    const QString image = a.at(5);
    const QString ctl = bin + QStringLiteral("/tarvexctl");
    QTextStream out(stdout);

    QList<double> search;
    for (int i = 0; i < rounds; ++i) {
        QByteArray json;
        const double ms = timed(ctl, {QStringLiteral("--json"), QStringLiteral("search")}, &json);
        const int found = int(QJsonDocument::fromJson(json).object().value(QStringLiteral("devices")).toArray().size());
        if (ms < 0 || found != devices) {
            out << "search failed or found " << found << " of " << devices << '\n';
            return 1;
        }
        search << ms;
    }
    const double bound = 2000.0 + 200.0 * (devices + 1);
    out << QStringLiteral("search of %1 devices: median %2 ms, bound %3 ms, %4 % over\n")
               .arg(devices).arg(median(search), 0, 'f', 1).arg(bound, 0, 'f', 0)
               .arg((median(search) - bound) / bound * 100.0, 0, 'f', 2);

    QList<double> ctlUpload, minUpload;
    for (int i = 0; i < rounds; ++i) {
        const double m = timed(bin + QStringLiteral("/bench_minupload"), {address, image});
        const double c = timed(ctl, {QStringLiteral("upload"), address, image});
        if (m < 0 || c < 0) {
            out << "upload failed\n";
            return 1;
        }
        minUpload << m;
        ctlUpload << c;
    }
    out << QStringLiteral("upload of 133,120 bytes: tarvexctl median %1 ms, minimal client %2 ms, ratio %3\n")
               .arg(median(ctlUpload), 0, 'f', 1).arg(median(minUpload), 0, 'f', 1)
               .arg(median(ctlUpload) / median(minUpload), 0, 'f', 3);

    QList<double> ctlStart, bareStart;
    for (int i = 0; i < rounds * 5; ++i) {
        bareStart << timed(bin + QStringLiteral("/bench_bareqt"), {});
        ctlStart << timed(ctl, {QStringLiteral("--version")});
    }
    out << QStringLiteral("start-up: tarvexctl --version median %1 ms, bare QCoreApplication %2 ms, ratio %3\n")
               .arg(median(ctlStart), 0, 'f', 2).arg(median(bareStart), 0, 'f', 2)
               .arg(median(ctlStart) / median(bareStart), 0, 'f', 3);
    return 0;
}
