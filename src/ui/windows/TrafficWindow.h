#pragma once
// Developer's traffic window: one line per frame sent to or received from a
// device, while the window is showing: time, transport and direction, peer
// and the bytes in hexadecimal (TrafficLogLine, as a --traffic-log file has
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
    void SetDialogs(Dialogs *dialogs) { FDialogs = dialogs; }

    QPlainTextEdit *mmo1 = nullptr;
    QPushButton *btn1 = nullptr;
    QLabel *lbl_TrafficPeer = nullptr;
    QComboBox *cbb_TrafficPeer = nullptr;
    QPushButton *btn_TrafficSave = nullptr;

    // The device the filter shows; empty for all of them.
    QString PeerFilter() const;

public slots:
    // Adds the frame's line while the window is showing; password bytes of
    // UDP frames and parameter records appear as "**". The oldest lines go
    // when the log grows past MaxLogLines or MaxLogCharacters.
    void AddFrame(const TrafficFrame &Frame);
    // The same for a frame of no known peer, stamped now.
    void AddTraffic(const QByteArray &Buf, int Tag);
    void btn1Click();
    void btn_TrafficSaveClick();

private:
    struct KeptLine
    {
        QString host;
        QString text;
    };

    void KeepLine(const QString &host, const QString &text);
    void ShowLine(const QString &text);
    void ShowKeptLines();
    void AddPeer(const QString &host);

    std::deque<KeptLine> FKept;
    qsizetype FKeptCharacters = 0;
    Dialogs *FDialogs = nullptr;
};
