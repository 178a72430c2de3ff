// A bare Qt Core program that prints its version: the floor that the
// start-up of tarvexctl --version is measured against.

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    QTextStream(stdout) << "bench_bareqt " << QCoreApplication::applicationVersion() << '\n';
    return 0;
}
