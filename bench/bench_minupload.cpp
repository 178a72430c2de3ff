// The smallest client of the web upgrade: blocking socket, request, then one
// block after each acknowledgement. bench_ctl runs it side by side with
// tarvexctl upload to tell the program's overhead from the LAN's and the
// device's.
//   bench_minupload ADDRESS IMAGE

#include "protocol/uploadframes.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpSocket>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly))
        return 4;
    const QByteArray image = file.readAll();
    QTcpSocket socket;
    socket.connectToHost(QString::fromLatin1(argv[1]), WebUpPort);
    if (!socket.waitForConnected(5000))
        return 3;
    socket.write(webUpRequestFrame());
    for (;;) {
        if (!socket.waitForReadyRead(3000))
            return 3;
        const WebUpReply reply = decodeWebUpReply(socket.readAll());
        if (reply.kind == WebUpReply::Ignored)
            continue;
        if (reply.kind == WebUpReply::Acknowledge && webUpBlockAt(reply.nextBlock(), image.size()).pastEnd)
            return 0;
        const WebUpBlock block = webUpBlockAt(reply.nextBlock(), image.size());
        socket.write(webUpBlockFrame(reply.nextBlock(), QByteArrayView(image).sliced(block.offset, block.length)));
    }
}
