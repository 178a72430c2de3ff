#pragma once
// Developer's traffic window: one line per frame sent to or received from a
// device, while the window is showing: time, transport and direction, peer
// and the bytes in hexadecimal (trafficLogLine, as a --traffic-log file has
// them). A filter shows the lines of one device; Save writes what is shown.

#include "TrafficLogLine.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <deque>

class Dialogs;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TrafficWindow : public QWidget
{
    Q_OBJECT
public:
    // What the log keeps at most: lines, and characters (the newest line
    // always stays whole).
    static constexpr int MaxLogLines = 10000;
    static constexpr int MaxLogCharacters = 2000000;

    explicit TrafficWindow(QWidget *parent = nullptr);
    ~TrafficWindow() override;

    // Where Save asks for the file and says how it went; without one Save
    // does nothing.
    void setDialogs(Dialogs *dialogs) { m_dialogs = dialogs; }

    // The device the filter shows; empty for all of them.
    QString peerFilter() const;

public slots:
    // Adds the frame's line while the window is showing; password bytes of
    // UDP frames and parameter records appear as "**". The oldest lines go
    // when the log grows past MaxLogLines or MaxLogCharacters.
    void addFrame(const TrafficFrame &frame);
    // The same for a frame of no known peer, stamped now.
    void addTraffic(const QByteArray &buf, int tag);
    // Empties the log and the filter's list of devices.
    void clearLog();
    // Writes the lines shown to a file the user picks.
    void saveLog();

private:
    struct KeptLine
    {
        QString host;
        QString text;
    };

    void keepLine(const QString &host, const QString &text);
    void showLine(const QString &text);
    void showKeptLines();
    void addPeer(const QString &host);

    QPlainTextEdit *m_log = nullptr;
    QPushButton *m_clearButton = nullptr;
    QLabel *m_peerLabel = nullptr;
    QComboBox *m_peerBox = nullptr;
    QPushButton *m_saveButton = nullptr;

    std::deque<KeptLine> m_kept;
    qsizetype m_keptCharacters = 0;
    Dialogs *m_dialogs = nullptr;
};
