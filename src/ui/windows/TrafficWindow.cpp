/*
 * Turns frames into lines of text and holds them in two places: m_kept has the lines of every
 * device with their host, the text box has those that pass the filter. addFrame feeds both, and a
 * change of the filter rebuilds the box from m_kept. Both are trimmed to the same limits but on
 * their own, so a change to one limit has to reach the other. Save takes its text from the box,
 * and Clear empties both stores and the list of devices.
 */
#include "windows/TrafficWindow.h"

#include "platform/Dialogs.h"
#include "session/ProgramTexts.h"
#include "widgets/Accessibility.h"
#include "widgets/Controls.h"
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

void TrafficWindow::addTraffic(const QByteArray &buf, int tag)
{
    addFrame(TrafficFrame{QDateTime::currentDateTime(), tag, QString(), buf});
}

void TrafficWindow::addFrame(const TrafficFrame &frame)
{
    // A frame that comes while the window is hidden is dropped for good: it is not kept for the
    // next showing.
    if (!isVisible())
        return;
    const QString host = trafficPeerHost(frame.peer);
    const QString text = trafficLogLine(frame);
    addPeer(host);
    keepLine(host, text);
    const QString filter = peerFilter();
    if (filter.isEmpty() || filter == host)
        showLine(text);
}

// The extra 1 for each line stands for its line break. Lines that average more than 200 characters
// with the break reach the character limit first (2000000 / 10000), shorter ones the line limit.
// The newest line stays even if it alone is over the budget.
void TrafficWindow::keepLine(const QString &host, const QString &text)
{
    m_kept.push_back(KeptLine{host, text});
    m_keptCharacters += text.size() + 1;
    // The same budget as the text box: the filter can only show what is kept.
    while (m_kept.size() > 1
           && (m_kept.size() > size_t(MaxLogLines) || m_keptCharacters > qsizetype(MaxLogCharacters))) {
        // The size is taken off before the line goes, with the same + 1 as when it was added;
        // otherwise the count would drift away from the lines held.
        m_keptCharacters -= m_kept.front().text.size() + 1;
        m_kept.pop_front();
    }
}

void TrafficWindow::showLine(const QString &text)
{
    m_log->appendPlainText(text);
    // A device streaming garbage or a flood must not let the log take all
    // memory: the oldest lines go once the text passes its budget.
    QTextDocument *doc = m_log->document();
    // A single block is left whole however long it is. The number of lines needs no check here, as
    // the box's maximum block count sees to it.
    if (doc->characterCount() <= MaxLogCharacters || doc->blockCount() < 2)
        return;
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::Start);
    int excess = doc->characterCount() - MaxLogCharacters;
    QTextBlock block = doc->firstBlock();
    // Whole lines go, and the last block is never passed. With an excess of 150 and lines of 100
    // characters, the first leaves 50 and the second -50, so two lines are removed.
    while (excess > 0 && block.isValid() && block.next().isValid()) {
        excess -= block.length();
        block = block.next();
    }
    cursor.setPosition(block.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

// Runs when the filter's choice changes. It reads m_kept and not the box, so lines that the former
// filter left out come back. The cursor then goes to the end, to bring the newest lines into view.
void TrafficWindow::showKeptLines()
{
    const QString filter = peerFilter();
    QStringList shown;
    for (const KeptLine &line : m_kept)
        if (filter.isEmpty() || line.host == filter)
            shown << line.text;
    m_log->setPlainText(shown.join(QLatin1Char('\n')));
    m_log->moveCursor(QTextCursor::End);
}

void TrafficWindow::addPeer(const QString &host)
{
    // findData keeps a host from being listed twice. The host is stored as the entry's data as
    // well, since peerFilter reads the data and not the text shown.
    if (host.isEmpty() || m_peerBox->findData(host) >= 0)
        return;
    m_peerBox->addItem(host, host);
}

QString TrafficWindow::peerFilter() const
{
    return m_peerBox->currentData().toString();
}

TrafficWindow::TrafficWindow(QWidget *parent) : QWidget(parent)
{
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("调试窗口"));
    setFont(uiFont(FontTahoma, 11));
    resize(496, 376);
    m_log = new QPlainTextEdit(this);
    // Qt drops the oldest lines beyond this number by itself, and keeps no undo history for such a
    // document.
    m_log->setMaximumBlockCount(MaxLogLines);
    // The columns of the lines line up only in a fixed-width font.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(11);
    m_log->setFont(fixed);
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Keyboard users leave the log with Tab for the filter and the buttons.
    m_log->setTabChangesFocus(true);
    m_peerLabel = new QLabel(langText("lang_Lbl_TrafficPeer"), this);
    m_peerLabel->setTextFormat(Qt::PlainText);
    m_peerLabel->setMinimumSize(60, 17);
    m_peerBox = new QComboBox(this);
    m_peerBox->setMinimumWidth(170);
    m_peerBox->setFixedHeight(25);
    // The entry for all devices carries an empty text as its data, which addFrame and
    // showKeptLines take as no filter. It must stay at index 0, where clearLog expects it.
    m_peerBox->addItem(langText("lang_Hint_TrafficAllPeers"), QString());
    m_peerLabel->setBuddy(m_peerBox);
    m_saveButton = new QPushButton(langText("lang_Btn_TrafficSave"), this);
    fitButton(m_saveButton, QSize(112, 25));
    m_clearButton = new QPushButton(QStringLiteral("Clear"), this);
    fitButton(m_clearButton, QSize(75, 25));

    // The log takes what the window gains; the filter stays at the bottom
    // left, the buttons at the bottom right.
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 0, 13, 7);
    bottom->setSpacing(0);
    bottom->addWidget(m_peerLabel, 0, Qt::AlignVCenter);
    bottom->addSpacing(2);
    bottom->addWidget(m_peerBox);
    bottom->addStretch();
    bottom->addWidget(m_saveButton);
    bottom->addSpacing(8);
    bottom->addWidget(m_clearButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_log, 1);
    layout->addLayout(bottom);
    connect(m_clearButton, &QPushButton::clicked, this, &TrafficWindow::clearLog);
    connect(m_saveButton, &QPushButton::clicked, this, &TrafficWindow::saveLog);
    // Connected after the first entry was added, so that the index going from -1 to 0 does not
    // rebuild the log during construction.
    connect(m_peerBox, &QComboBox::currentIndexChanged, this, &TrafficWindow::showKeptLines);
    setObjectName(QStringLiteral("frm_Test"));
    m_log->setObjectName(QStringLiteral("mmo1"));
    m_clearButton->setObjectName(QStringLiteral("btn1"));
    m_peerLabel->setObjectName(QStringLiteral("lbl_TrafficPeer"));
    m_peerBox->setObjectName(QStringLiteral("cbb_TrafficPeer"));
    m_saveButton->setObjectName(QStringLiteral("btn_TrafficSave"));
    setAccessibleTexts(m_log, langText("lang_Acc_TrafficLog"));
    setAccessibleTexts(m_peerBox, spokenCaption(m_peerLabel->text()));
    setAccessibleTexts(m_saveButton, spokenCaption(m_saveButton->text()));
    setAccessibleTexts(m_clearButton, m_clearButton->text());
    setTabOrder(m_log, m_peerBox);
    setTabOrder(m_peerBox, m_saveButton);
    setTabOrder(m_saveButton, m_clearButton);
    // Placed before the first showing, as callers read the geometry.
    layout->activate();
}

TrafficWindow::~TrafficWindow() = default;

void TrafficWindow::clearLog()
{
    m_kept.clear();
    m_keptCharacters = 0;
    m_log->clear();
    // Peers seen before the clear are no longer in the log.
    const QSignalBlocker quiet(m_peerBox);
    // Removed from the end down to entry 0. Without the blocker, removing the chosen device would
    // change the index and run showKeptLines in between.
    while (m_peerBox->count() > 1)
        m_peerBox->removeItem(m_peerBox->count() - 1);
    m_peerBox->setCurrentIndex(0);
}

void TrafficWindow::saveLog()
{
    if (!m_dialogs)
        return;
    const QString path =
        m_dialogs->saveFileName(this, spokenCaption(m_saveButton->text()),
                               QDir::home().filePath(QStringLiteral("traffic.txt")),
                               langText("lang_Hint_TrafficFiles") + QStringLiteral(" (*.txt *.log);;* (*)"));
    if (path.isEmpty())
        return;
    const QString text = m_log->toPlainText();
    const QString shownPath = QDir::toNativeSeparators(path);
    QSaveFile file(path);
    // The box's text has no break after its last line, so one is added. An empty log gives an
    // empty file and not a blank line.
    const QByteArray bytes = text.isEmpty() ? QByteArray() : text.toUtf8() + '\n';
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed save
    // leaves an older file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        // Both texts go into one arg() call, so a "%2" within the path is not taken for a place to
        // fill.
        m_dialogs->message(this, langText("lang_Hint_TrafficSaveFailed").arg(shownPath, file.errorString()));
        return;
    }
    // The log names the devices and their addresses: the owner's only.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Lines are one more than the breaks between them: two breaks make three lines.
    const int lines = text.isEmpty() ? 0 : int(text.count(QLatin1Char('\n'))) + 1;
    m_dialogs->message(this, langText("lang_Hint_TrafficSaved").arg(lines).arg(shownPath));
}
