#pragma once
// The device side of the web page upgrade on port 1902, without sockets: the
// request, the numbered blocks and their acknowledgements, and the check of
// the received image's layout.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace sim {

constexpr quint16 UpgradePort = 1902;
constexpr int UpgradeBlockSize = 512;            // data bytes of a full block
constexpr int UpgradeBlockHeader = 4;            // 00 03 NH NL
constexpr quint32 ImageBase = 0x15000;           // device address of the image's first byte
constexpr int ImageMaxSize = 133120;             // the device's web file area

struct TImageFile
{
    QString name;
    quint32 size = 0;
};

// Result of a layout check; error is empty when the image is sound.
struct TImageCheck
{
    QString error;
    QList<TImageFile> files;
    bool ok() const { return error.isEmpty(); }
};

// Header, the chained directory at the end, zero-terminated names, data in
// between, padding to a multiple of 4: everything that must hold for the
// device to serve the files.
TImageCheck CheckWebImage(QByteArrayView image);

// A frame the receiver took in or sends back, with what it meant.
struct TUpgradeTrace
{
    QByteArray bytes;
    QString meaning;
};

// What one step of the receiver did.
struct TUpgradeStep
{
    QList<TUpgradeTrace> received;   // frames recognised in the data
    QList<TUpgradeTrace> replies;    // to be written, in this order
    bool finished = false;           // the last block arrived: image() is complete
    QString error;                   // the transfer is broken; close the connection
};

class TSimUpgrade
{
public:
    // Bytes of one read event.
    TUpgradeStep feed(QByteArrayView data);
    // No bytes arrived for the quiet time: a pending short block is the last one.
    TUpgradeStep quiet();
    // A short block is waiting for the quiet time to pass.
    bool waitingForQuiet() const { return m_state == Blocks && !m_buffer.isEmpty(); }

    QByteArray image() const { return m_image; }
    int blocksReceived() const { return m_next; }

private:
    enum State { Request, Blocks, Broken };
    bool takeBlock(QByteArrayView block, TUpgradeStep &step);
    void fail(TUpgradeStep &step, const QString &why);

    State m_state = Request;
    QByteArray m_buffer;
    QByteArray m_image;
    int m_next = 0;
};

} // namespace sim
