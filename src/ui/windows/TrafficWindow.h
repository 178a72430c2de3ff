#pragma once
// Developer's traffic window: one hexadecimal line per frame sent to or
// received from a device, while the window is showing.

#include <QByteArray>
#include <QByteArrayView>
#include "widgets/untControls.h"

class QPlainTextEdit;
class QPushButton;

class TrafficWindow : public TPanel
{
    Q_OBJECT
public:
    // What the log keeps at most: lines, and characters (the newest line
    // always stays whole).
    static constexpr int MaxLogLines = 10000;
    static constexpr int MaxLogCharacters = 2000000;

    explicit TrafficWindow(QWidget *parent = nullptr);
    ~TrafficWindow() override;

    QPlainTextEdit *mmo1 = nullptr;
    QPushButton *btn1 = nullptr;

public slots:
    // Adds "<prefix><hex bytes>" while the window is showing; password bytes
    // of UDP frames and parameter records appear as "**". The oldest lines
    // go when the log grows past MaxLogLines or MaxLogCharacters.
    void AddTraffic(const QByteArray &Buf, int Tag);
    void btn1Click();
};

// Direction tags of the traffic lines.
enum TTrafficTag { TagTCPSend = 1, TagTCPReceive = 2, TagUDPSend = 3, TagUDPReceive = 4 };

// The line AddTraffic adds for Buf and Tag.
QString TrafficLine(QByteArrayView Buf, int Tag);
