/*
 * Plays the receiving end of a web image transfer and checks the layout of a finished image, with
 * no I/O of its own. Bytes passed to feed() collect in a buffer, from which a request and then
 * full blocks are cut; a shorter block is taken only when quiet() reports silence. Both routes go
 * through the same block check, which appends to the image and queues an acknowledgement.
 * CheckWebImage() stands apart and keeps no state.
 */
#include "SimUpgrade.h"

namespace sim {

namespace {

constexpr int RequestSize = 6;
constexpr int FullBlock = UpgradeBlockHeader + UpgradeBlockSize;

// The cast matters where char is signed: a stored FF would otherwise read as -1 and never equal
// 0xFF.
quint8 u8(QByteArrayView v, qsizetype i)
{
    return quint8(v.at(i));
}

quint32 le32(QByteArrayView v, qsizetype i)
{
    return quint32(u8(v, i)) | quint32(u8(v, i + 1)) << 8 | quint32(u8(v, i + 2)) << 16
         | quint32(u8(v, i + 3)) << 24;
}

// Offset inside the image of a device address; negative below the base.
qint64 offsetOf(quint32 address)
{
    // Signed 64-bit arithmetic keeps low addresses negative instead of wrapping: 0x15004 gives 4,
    // while 0 gives -86016.
    return qint64(address) - qint64(ImageBase);
}

} // namespace

TImageCheck CheckWebImage(QByteArrayView image)
{
    TImageCheck c;
    // A refused image lists no files.
    const auto refuse = [&c](const QString &why) {
        c.error = why;
        c.files.clear();
        return c;
    };
    const qint64 size = image.size();
    if (size < 4 + 16)
        return refuse(QStringLiteral("image of %1 bytes is too short for a header and one entry").arg(size));
    if (size % 4 != 0)
        return refuse(QStringLiteral("image size %1 is not a multiple of 4").arg(size));
    if (size > ImageMaxSize)
        return refuse(QStringLiteral("image size %1 is above %2").arg(size).arg(ImageMaxSize));

    // Names and data follow each other from offset 4; the chain starts at the
    // last 16 bytes and walks backwards through the directory.
    qint64 next = 4;
    qint64 entry = offsetOf(le32(image, 0));
    const qint64 maxEntries = (size - 4) / 16;
    for (qint64 i = 0;; ++i) {
        // Besides ending an overlong chain, this bound keeps every entry read at offset 4 or
        // higher.
        if (i >= maxEntries)
            return refuse(QStringLiteral("directory chain does not end"));
        const qint64 expected = size - 16 * (i + 1);
        // Entries must sit back to back from the end: in a 100-byte image the header points to 84,
        // that entry to 68, and so on.
        if (entry != expected) {
            return refuse(QStringLiteral("%1 points to offset %2, expected the entry at %3")
                          .arg(i == 0 ? QStringLiteral("header") : QStringLiteral("entry %1").arg(i - 1))
                          .arg(entry).arg(expected));
        }
        const quint32 last = le32(image, entry);
        const qint64 nameAt = offsetOf(le32(image, entry + 4));
        const qint64 dataAt = offsetOf(le32(image, entry + 8));
        const qint64 dataSize = le32(image, entry + 12);
        if (nameAt != next)
            return refuse(QStringLiteral("entry %1: name at offset %2, expected %3").arg(i).arg(nameAt).arg(next));
        qint64 end = nameAt;
        while (end < entry && image.at(end) != '\0')
            ++end;
        if (end >= entry)
            return refuse(QStringLiteral("entry %1: name has no terminating zero").arg(i));
        if (end == nameAt)
            return refuse(QStringLiteral("entry %1: empty name").arg(i));
        if (dataAt != end + 1)
            return refuse(QStringLiteral("entry %1: data at offset %2, expected %3").arg(i).arg(dataAt).arg(end + 1));
        if (dataAt + dataSize > entry)
            return refuse(QStringLiteral("entry %1: %2 data bytes run into the directory").arg(i).arg(dataSize));
        c.files.append({QString::fromLatin1(image.sliced(nameAt, end - nameAt)), quint32(dataSize)});
        next = dataAt + dataSize;
        if (last == 0)
            break;
        entry = offsetOf(last);
    }

    const qint64 dirStart = size - 16 * c.files.size();
    // There is always at least one padding byte: data ending at 13 is padded to 16, but data
    // ending at 12 also goes to 16, not 12.
    const qint64 padded = next + 4 - next % 4;
    if (dirStart != padded)
        return refuse(QStringLiteral("directory starts at %1, expected %2 after the data").arg(dirStart).arg(padded));
    for (qint64 k = next; k < dirStart; ++k) {
        if (image.at(k) != '\0')
            return refuse(QStringLiteral("padding byte at %1 is not zero").arg(k));
    }
    return c;
}

TUpgradeStep TSimUpgrade::feed(QByteArrayView data)
{
    TUpgradeStep step;
    if (m_state == Broken)
        return step;
    m_buffer.append(data);

    if (m_state == Request) {
        // Whatever has arrived is checked, so a wrong first byte fails at once instead of waiting
        // for six.
        const qsizetype have = qMin<qsizetype>(m_buffer.size(), RequestSize);
        for (qsizetype i = 0; i < have; ++i) {
            if (u8(m_buffer, i) != 0xFF) {
                fail(step, QStringLiteral("not an upgrade request"));
                return step;
            }
        }
        if (m_buffer.size() < RequestSize)
            return step;
        step.received.append({m_buffer.left(RequestSize), QStringLiteral("upgrade request")});
        step.replies.append({QByteArray(4, char(0xAA)), QStringLiteral("ready")});
        m_buffer.remove(0, RequestSize);
        // The old image is dropped here rather than when a transfer finishes, so image() stays
        // readable until the next request.
        m_image.clear();
        m_next = 0;
        m_state = Blocks;
    }

    // Only full blocks are cut here, so this loop never finishes a transfer; a remainder under 516
    // bytes waits for more data or quiet().
    while (m_state == Blocks && m_buffer.size() >= FullBlock) {
        const QByteArray block = m_buffer.left(FullBlock);
        m_buffer.remove(0, FullBlock);
        if (!takeBlock(block, step))
            return step;
    }
    return step;
}

// Blocks carry no length, so silence marks the end of a short one. An image of 1024 bytes needs
// blocks 0 and 1 full, then block 2 as a bare header with no data.
TUpgradeStep TSimUpgrade::quiet()
{
    TUpgradeStep step;
    if (!waitingForQuiet())
        return step;
    if (m_buffer.size() < UpgradeBlockHeader) {
        fail(step, QStringLiteral("block of %1 bytes has no complete header").arg(m_buffer.size()));
        return step;
    }
    // The copy keeps the bytes alive while the buffer is emptied; left there, they would be read
    // as the start of the next request.
    const QByteArray block = m_buffer;
    m_buffer.clear();
    takeBlock(block, step);
    return step;
}

// Needs at least the four header bytes, which both callers ensure. False means the step carries an
// error and the receiver is broken.
bool TSimUpgrade::takeBlock(QByteArrayView block, TUpgradeStep &step)
{
    if (u8(block, 0) != 0x00 || u8(block, 1) != 0x03) {
        fail(step, QStringLiteral("block does not start with 00 03"));
        return false;
    }
    const int number = 256 * u8(block, 2) + u8(block, 3);
    const qsizetype length = block.size() - UpgradeBlockHeader;
    // Recorded before the order and size checks, so a refused block still shows in the trace.
    step.received.append({block.toByteArray(), QStringLiteral("block %1, %2 data bytes").arg(number).arg(length)});
    if (number != m_next) {
        fail(step, QStringLiteral("block %1 out of order, expected %2").arg(number).arg(m_next));
        return false;
    }
    if (m_image.size() + length > ImageMaxSize) {
        fail(step, QStringLiteral("image larger than %1 bytes").arg(ImageMaxSize));
        return false;
    }
    m_image.append(block.sliced(UpgradeBlockHeader));
    QByteArray ack(4, '\0');
    // The acknowledgement echoes the number high byte first: block 258 is answered with 00 04 01
    // 02.
    ack[1] = char(0x04);
    ack[2] = char(quint8(number >> 8));
    ack[3] = char(quint8(number & 0xFF));
    step.replies.append({ack, QStringLiteral("acknowledge block %1").arg(number)});
    ++m_next;
    if (length < UpgradeBlockSize) {
        // The first short block is the last; a new request may follow.
        step.finished = true;
        m_state = Request;
    }
    return true;
}

// Nothing leaves the Broken state, so later data is ignored. Replies already in the step stay
// there, such as the acknowledgement of a good block that came in the same read.
void TSimUpgrade::fail(TUpgradeStep &step, const QString &why)
{
    step.error = why;
    m_state = Broken;
    m_buffer.clear();
}

} // namespace sim
