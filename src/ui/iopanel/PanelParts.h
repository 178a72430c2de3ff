#pragma once
// Small pieces the I/O panels share: captions that take no clicks, the
// panels' plain frame and the words a screen reader says for a channel.

#include <QString>

class QFont;
class QFrame;
class QLabel;
class QWidget;

// A caption that, like a windowless label, never takes a click from the
// controls it overlaps.
QLabel *makePanelCaption(QWidget *parent, int left, int top, int width, int height, const QString &text);
// A title caption, 550 wide, with the text of Key.
QLabel *makePanelTitle(QWidget *parent, int left, int top, const QFont &font, const char *key);
void makePanelFrame(QFrame *panel);
// "Output3: ON", as a screen reader says a channel.
QString channelStateText(const QString &channel, bool on);
