#pragma once
// Command line of tarvex-sim and the control commands it reads while running.

#include "SimDevice.h"

#include <QString>
#include <QStringList>

namespace sim {

struct TSimOptions
{
    TSimConfig device;
    bool ipGiven = false;          // otherwise the first IPv4 address of the machine
    QString moduleName;            // module mode: only the discovery keyword is answered
    quint16 gpioPort = DefaultGPIOPort;
    QString imageOut;
    QString logFile;
    QString control;               // "-" for stdin, else a FIFO path
    bool muteTcp = false;
    bool muteUdp = false;
    bool splitReply = false;
    int slowMs = 0;
    int replyGapMs = 50;           // between replies queued on one connection
    int blockQuietMs = 200;        // silence that ends a short upgrade block
    int flipInputEveryMs = 0;
    // Faults of a broken device.
    qint64 garbageTcpBytes = 0;    // random bytes streamed on each I/O connection instead of answers
    QList<QByteArray> pushCounts;  // counts replies pushed unasked on each I/O connection, in turn
    int pushEveryMs = 300;
    int upgradeDropAfter = 0;      // close the upgrade connection once this many blocks arrived
    int upgradeVanishAfter = 0;    // end the process at once once this many blocks arrived
};

// Bounds of the faults: a broken device still stops by itself.
constexpr qint64 MaxGarbageTcpBytes = 16 * 1024 * 1024;
constexpr int MaxPushesPerConnection = 100;

// Fills options from the arguments (args[0] is the program). Returns false
// with a message on a bad argument; helpText is set when --help was asked for.
bool ParseSimOptions(const QStringList &args, TSimOptions &options, QString &error, QString *helpText = nullptr);

// "D8 B0 4C 00 00 01", "D8:B0:4C:00:00:01", "d8-b0-4c-00-00-01" or "D8B04C000001".
bool ParseMAC(const QString &text, Bytes6 &mac);
// "10.66.0.11" into wire order.
bool ParseIP(const QString &text, Bytes4 &ip);
// "all" or hexadecimal request codes separated by commas ("7e,0x0a").
bool ParseCodeSet(const QString &text, TCodeSet &set);
// "FEFFFFFF,FE040402": counts replies (FE and three counts) to push.
bool ParseCountsReplies(const QString &text, QList<QByteArray> &replies);

// One control line: "input 3 on|off|toggle", "output 2 on|off", "status",
// "help", "quit". Returns the answer to print; quit is set for "quit".
QString RunSimCommand(TSimDevice &device, const QString &line, bool *quit = nullptr);

} // namespace sim
