#include "windows/TrafficWindow.h"

#include "platform/Dialogs.h"
#include "session/ProgramTexts.h"
#include "widgets/untAccess.h"
#include "widgets/untControls.h"
#include "windows/ButtonWidth.h"

#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

void TrafficWindow::AddTraffic(const QByteArray &Buf, int Tag)
{
    AddFrame(TrafficFrame{QDateTime::currentDateTime(), Tag, QString(), Buf});
}

void TrafficWindow::AddFrame(const TrafficFrame &Frame)
{
    if (!isVisible())
        return;
    const QString host = TrafficPeerHost(Frame.peer);
    const QString text = TrafficLogLine(Frame);
    AddPeer(host);
    KeepLine(host, text);
    const QString filter = PeerFilter();
    if (filter.isEmpty() || filter == host)
        ShowLine(text);
}

void TrafficWindow::KeepLine(const QString &host, const QString &text)
{
    FKept.push_back(KeptLine{host, text});
    FKeptCharacters += text.size() + 1;
    // The same budget as the text box: the filter can only show what is kept.
    while (FKept.size() > 1
           && (FKept.size() > size_t(MaxLogLines) || FKeptCharacters > qsizetype(MaxLogCharacters))) {
        FKeptCharacters -= FKept.front().text.size() + 1;
        FKept.pop_front();
    }
}

void TrafficWindow::ShowLine(const QString &text)
{
    mmo1->appendPlainText(text);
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

void TrafficWindow::ShowKeptLines()
{
    const QString filter = PeerFilter();
    QStringList shown;
    for (const KeptLine &line : FKept)
        if (filter.isEmpty() || line.host == filter)
            shown << line.text;
    mmo1->setPlainText(shown.join(QLatin1Char('\n')));
    mmo1->moveCursor(QTextCursor::End);
}

void TrafficWindow::AddPeer(const QString &host)
{
    if (host.isEmpty() || cbb_TrafficPeer->findData(host) >= 0)
        return;
    cbb_TrafficPeer->addItem(host, host);
}

QString TrafficWindow::PeerFilter() const
{
    return cbb_TrafficPeer->currentData().toString();
}

TrafficWindow::TrafficWindow(QWidget *parent) : QWidget(parent)
{
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("调试窗口"));
    setFont(KivoFont(FontTahoma, 11));
    resize(496, 376);
    mmo1 = new QPlainTextEdit(this);
    mmo1->setMaximumBlockCount(MaxLogLines);
    // The columns of the lines line up only in a fixed-width font.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(11);
    mmo1->setFont(fixed);
    mmo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Keyboard users leave the log with Tab for the filter and the buttons.
    mmo1->setTabChangesFocus(true);
    lbl_TrafficPeer = new QLabel(LangText("lang_Lbl_TrafficPeer"), this);
    lbl_TrafficPeer->setTextFormat(Qt::PlainText);
    lbl_TrafficPeer->setMinimumSize(60, 17);
    cbb_TrafficPeer = new QComboBox(this);
    cbb_TrafficPeer->setMinimumWidth(170);
    cbb_TrafficPeer->setFixedHeight(25);
    cbb_TrafficPeer->addItem(LangText("lang_Hint_TrafficAllPeers"), QString());
    lbl_TrafficPeer->setBuddy(cbb_TrafficPeer);
    btn_TrafficSave = new QPushButton(LangText("lang_Btn_TrafficSave"), this);
    FitButton(btn_TrafficSave, QSize(112, 25));
    btn1 = new QPushButton(QStringLiteral("Clear"), this);
    FitButton(btn1, QSize(75, 25));

    // The log takes what the window gains; the filter stays at the bottom
    // left, the buttons at the bottom right.
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 0, 13, 7);
    bottom->setSpacing(0);
    bottom->addWidget(lbl_TrafficPeer, 0, Qt::AlignVCenter);
    bottom->addSpacing(2);
    bottom->addWidget(cbb_TrafficPeer);
    bottom->addStretch();
    bottom->addWidget(btn_TrafficSave);
    bottom->addSpacing(8);
    bottom->addWidget(btn1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(mmo1, 1);
    layout->addLayout(bottom);
    connect(btn1, &QPushButton::clicked, this, &TrafficWindow::btn1Click);
    connect(btn_TrafficSave, &QPushButton::clicked, this, &TrafficWindow::btn_TrafficSaveClick);
    connect(cbb_TrafficPeer, &QComboBox::currentIndexChanged, this, &TrafficWindow::ShowKeptLines);
    setObjectName(QStringLiteral("frm_Test"));
    mmo1->setObjectName(QStringLiteral("mmo1"));
    btn1->setObjectName(QStringLiteral("btn1"));
    lbl_TrafficPeer->setObjectName(QStringLiteral("lbl_TrafficPeer"));
    cbb_TrafficPeer->setObjectName(QStringLiteral("cbb_TrafficPeer"));
    btn_TrafficSave->setObjectName(QStringLiteral("btn_TrafficSave"));
    SetAccessibleTexts(mmo1, LangText("lang_Acc_TrafficLog"));
    SetAccessibleTexts(cbb_TrafficPeer, SpokenCaption(lbl_TrafficPeer->text()));
    SetAccessibleTexts(btn_TrafficSave, SpokenCaption(btn_TrafficSave->text()));
    SetAccessibleTexts(btn1, btn1->text());
    setTabOrder(mmo1, cbb_TrafficPeer);
    setTabOrder(cbb_TrafficPeer, btn_TrafficSave);
    setTabOrder(btn_TrafficSave, btn1);
    // Placed before the first showing, as callers read the geometry.
    layout->activate();
}

TrafficWindow::~TrafficWindow() = default;

void TrafficWindow::btn1Click()
{
    FKept.clear();
    FKeptCharacters = 0;
    mmo1->clear();
    // Peers seen before the clear are no longer in the log.
    const QSignalBlocker quiet(cbb_TrafficPeer);
    while (cbb_TrafficPeer->count() > 1)
        cbb_TrafficPeer->removeItem(cbb_TrafficPeer->count() - 1);
    cbb_TrafficPeer->setCurrentIndex(0);
}

void TrafficWindow::btn_TrafficSaveClick()
{
    if (!FDialogs)
        return;
    const QString path =
        FDialogs->SaveFileName(this, SpokenCaption(btn_TrafficSave->text()),
                               QDir::home().filePath(QStringLiteral("traffic.txt")),
                               LangText("lang_Hint_TrafficFiles") + QStringLiteral(" (*.txt *.log);;* (*)"));
    if (path.isEmpty())
        return;
    const QString text = mmo1->toPlainText();
    const QString shownPath = QDir::toNativeSeparators(path);
    QSaveFile file(path);
    const QByteArray bytes = text.isEmpty() ? QByteArray() : text.toUtf8() + '\n';
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        FDialogs->Message(this, LangText("lang_Hint_TrafficSaveFailed").arg(shownPath, file.errorString()));
        return;
    }
    // The log names the devices and their addresses: the owner's only.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const int lines = text.isEmpty() ? 0 : int(text.count(QLatin1Char('\n'))) + 1;
    FDialogs->Message(this, LangText("lang_Hint_TrafficSaved").arg(lines).arg(shownPath));
}
