// The console's events as signals on Windows: Ctrl+C and Ctrl+Break as
// SIGINT, closing the console, logging off and shutting down as SIGTERM,
// each on the event loop; for the ending ones the handler holds the
// process until the loop is done. And tarvexctl.exe's watch, on a device
// played on loopback, ends with its result on the console's Ctrl+C.

#include "FakeIoDevice.h"

#include "SignalNotifier.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <thread>

#include <windows.h>

namespace {

// While the test sends Ctrl+C to the console it shares with tarvexctl.exe,
// the test itself carries on.
BOOL WINAPI keepRunning(DWORD type)
{
    return type == CTRL_C_EVENT;
}

// A controller's I/O port on loopback: every request read gets its reply.
class LoopbackIoDevice : public QObject
{
public:
    LoopbackIoDevice() : m_device(4, 4, 2)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket,
                        [this, socket] { socket->write(m_device.answer(socket->readAll())); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
    FakeIoDevice m_device;
};

} // namespace

class TestSignalNotifierWin : public QObject
{
    Q_OBJECT

private slots:
    void consoleEvents_data()
    {
        QTest::addColumn<QList<int>>("asked");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("signalNumber"); // 0: none, the system's own handling
        const QList<int> both{SIGINT, SIGTERM};
        QTest::newRow("Ctrl+C") << both << int(CTRL_C_EVENT) << int(SIGINT);
        QTest::newRow("Ctrl+Break") << both << int(CTRL_BREAK_EVENT) << int(SIGINT);
        QTest::newRow("console closed") << both << int(CTRL_CLOSE_EVENT) << int(SIGTERM);
        QTest::newRow("logging off") << both << int(CTRL_LOGOFF_EVENT) << int(SIGTERM);
        QTest::newRow("shutting down") << both << int(CTRL_SHUTDOWN_EVENT) << int(SIGTERM);
        QTest::newRow("console closed, SIGTERM not asked for") << QList<int>{SIGINT} << int(CTRL_CLOSE_EVENT) << 0;
        QTest::newRow("Ctrl+C, SIGINT not asked for") << QList<int>{SIGTERM} << int(CTRL_C_EVENT) << 0;
    }

    void consoleEvents()
    {
        QFETCH(QList<int>, asked);
        QFETCH(int, type);
        QFETCH(int, signalNumber);
        auto notifier = std::make_unique<SignalNotifier>(asked);
        QSignalSpy received(notifier.get(), &SignalNotifier::received);
        std::atomic<bool> returned{false};
        bool handled = false;
        // On a thread of its own, as the system calls it.
        std::thread system([&] {
            handled = SignalNotifier::consoleEvent(DWORD(type));
            returned = true;
        });
        // Also when a check fails: the notifier's end lets a held handler go.
        const auto joined = qScopeGuard([&] {
            notifier.reset();
            if (system.joinable())
                system.join();
        });
        if (signalNumber == 0) {
            system.join();
            QVERIFY(!handled);
            QTest::qWait(100);
            QCOMPARE(received.count(), 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 3000);
        QCOMPARE(received.at(0).at(0).toInt(), signalNumber);
        // Windows ends the process once the handler returns from an ending
        // event: it is still held while the loop goes on.
        if (signalNumber == SIGTERM)
            QVERIFY(!returned.load());
        notifier.reset();
        system.join();
        QVERIFY(handled);
        QCOMPARE(received.count(), 1);
    }

    // Ctrl+C as the console sends it, to this very process.
    void ctrlCFromTheConsole()
    {
        SignalNotifier notifier({SIGINT, SIGTERM});
        QSignalSpy received(&notifier, &SignalNotifier::received);
        QVERIFY(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
        QCOMPARE(received.at(0).at(0).toInt(), int(SIGINT));
    }

    void watchEndsOnCtrlC()
    {
        LoopbackIoDevice device;
        QVERIFY(device.listen());
        QTemporaryDir settings;
        QVERIFY(settings.isValid());
        {
            QFile ini(settings.filePath(QStringLiteral("program.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(QStringLiteral("[System]\r\nGPIOPort=%1\r\n").arg(device.port()).toLatin1());
        }
        QProcess ctl;
        // Through a file: what a Wine program writes to a pipe in its last
        // moments may not reach the reader.
        const QString outFile = settings.filePath(QStringLiteral("out.txt"));
        ctl.setStandardOutputFile(outFile);
        ctl.setStandardErrorFile(outFile, QIODevice::Append);
        const auto output = [&outFile] {
            QFile f(outFile);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // The console stays shared, so that its Ctrl+C reaches the watch.
        ctl.setCreateProcessArgumentsModifier(
            [](QProcess::CreateProcessArguments *start) { start->flags &= ~DWORD(CREATE_NO_WINDOW); });
        ctl.start(QStringLiteral(TARVEXCTL_PROGRAM),
                  {QStringLiteral("--settings-dir"), settings.path(), QStringLiteral("io"),
                   QStringLiteral("127.0.0.1"), QStringLiteral("watch"), QStringLiteral("--interval"),
                   QStringLiteral("250")});
        QVERIFY(ctl.waitForStarted(10000));
        // The device answers on this thread's loop, which runs meanwhile.
        QByteArray out;
        QDeadlineTimer ready(20000);
        while (!out.contains("inputs:") && !ready.hasExpired() && ctl.state() == QProcess::Running) {
            QTest::qWait(100);
            out = output();
        }
        QVERIFY2(out.contains("inputs:"), out.constData());
        QVERIFY(::SetConsoleCtrlHandler(keepRunning, TRUE));
        const bool sent = ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        QDeadlineTimer end(10000);
        while (sent && ctl.state() != QProcess::NotRunning && !end.hasExpired())
            QTest::qWait(100);
        const bool ended = sent && ctl.state() == QProcess::NotRunning;
        ::SetConsoleCtrlHandler(keepRunning, FALSE);
        if (!ended) {
            ctl.kill();
            ctl.waitForFinished(5000);
        }
        QVERIFY(sent);
        out = output();
        QVERIFY2(ended, out.constData());
        QCOMPARE(ctl.exitStatus(), QProcess::NormalExit);
        QCOMPARE(ctl.exitCode(), 0);
        // The watch's own last line, and no error.
        QCOMPARE(out.trimmed().split('\n').last().trimmed(), QByteArray("Stopped."));
        QVERIFY2(!out.contains("tarvexctl:"), out.constData());
    }
};

QTEST_GUILESS_MAIN(TestSignalNotifierWin)
#include "tst_signalnotifierwin.moc"
