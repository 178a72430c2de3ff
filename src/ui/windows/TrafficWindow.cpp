#include "windows/TrafficWindow.h"

#include "protocol/udpframes.h"
#include "protocol/untDevParam.h"
#include "widgets/untControls.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>


namespace {

// Password bytes inside the buffers the UDP trace sees.
constexpr int FramePasswordOffset = 15;          // general request frame
constexpr int RecordPasswordOffset = 43;         // parameter record
constexpr int FramePayloadOffset = 21;           // write frame: record prefix follows
constexpr int PasswordSize = 6;

bool IsGeneralFrame(QByteArrayView buf)
{
    // Header FF and a length byte that counts from the command to the end
    // of the payload: 19 + N for a frame of 22 + N bytes.
    return buf.size() >= ParamFrameSize && quint8(buf[0]) == 0xFF && int(quint8(buf[1])) == buf.size() - 3;
}

QList<int> PasswordOffsets(QByteArrayView buf)
{
    QList<int> offsets;
    if (buf.size() == TUDP_Dev_Param_Recd::Size) {
        offsets << RecordPasswordOffset;
    } else if (IsGeneralFrame(buf)) {
        offsets << FramePasswordOffset;
        if (buf.size() >= FramePayloadOffset + RecordPasswordOffset + PasswordSize + 1)
            offsets << FramePayloadOffset + RecordPasswordOffset;
    }
    return offsets;
}

QString Prefix(int tag)
{
    switch (tag) {
    case TagTCPSend: return QStringLiteral("TCP发送：");
    case TagTCPReceive: return QStringLiteral("TCP接收：");
    case TagUDPSend: return QStringLiteral("UDP发送：");
    case TagUDPReceive: return QStringLiteral("UDP接收：");
    default: return QString();
    }
}

} // namespace

QString TrafficLine(QByteArrayView Buf, int Tag)
{
    QList<bool> masked(Buf.size(), false);
    if (Tag == TagUDPSend || Tag == TagUDPReceive) {
        for (int offset : PasswordOffsets(Buf))
            for (int i = offset; i < offset + PasswordSize && i < Buf.size(); ++i)
                masked[i] = true;
    }
    QString text = Prefix(Tag);
    text.reserve(text.size() + 3 * int(Buf.size()));
    static const char digits[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < Buf.size(); ++i) {
        if (masked[i]) {
            text += QLatin1String("**");
        } else {
            const quint8 b = quint8(Buf[i]);
            text += QLatin1Char(digits[b >> 4]);
            text += QLatin1Char(digits[b & 0x0F]);
        }
        text += QLatin1Char(' ');
    }
    return text;
}

void TrafficWindow::AddTraffic(const QByteArray &Buf, int Tag)
{
    if (!isVisible())
        return;
    mmo1->appendPlainText(TrafficLine(Buf, Tag));
    // A device streaming garbage or a flood must not let the log take all
    // memory: the oldest lines go once the text passes its budget.
    QTextDocument *doc = mmo1->document();
    if (doc->characterCount() <= MaxLogCharacters || doc->blockCount() < 2)
        return;
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::Start);
    int excess = doc->characterCount() - MaxLogCharacters;
    QTextBlock block = doc->firstBlock();
    while (excess > 0 && block.isValid() && block.next().isValid()) {
        excess -= block.length();
        block = block.next();
    }
    cursor.setPosition(block.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

TrafficWindow::TrafficWindow(QWidget *parent) : TPanel(parent)
{
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("调试窗口"));
    setFont(KivoFont(FontTahoma, 11));
    resize(496, 376);
    mmo1 = new QPlainTextEdit(this);
    mmo1->setGeometry(rect());
    mmo1->setMaximumBlockCount(MaxLogLines);
    btn1 = new QPushButton(QStringLiteral("Clear"), this);
    btn1->setGeometry(408, 344, 75, 25);
    Anchor(mmo1, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    Anchor(btn1, Qt::RightEdge | Qt::BottomEdge);
    connect(btn1, &QPushButton::clicked, this, &TrafficWindow::btn1Click);
    setObjectName(QStringLiteral("frm_Test"));
    mmo1->setObjectName(QStringLiteral("mmo1"));
    btn1->setObjectName(QStringLiteral("btn1"));
}

TrafficWindow::~TrafficWindow() = default;

void TrafficWindow::btn1Click()
{
    mmo1->clear();
}
