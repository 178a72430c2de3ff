/*
 * Builds the labels and channel wording the panels share. Both label makers force plain text, so
 * markup characters in a caption appear literally.
 */
#include "PanelParts.h"

#include "session/ProgramTexts.h"
#include "widgets/Accessibility.h"

#include <QFrame>
#include <QLabel>

#include <algorithm>

namespace {

constexpr int TitleLabelWidth = 550;

} // namespace

QLabel *makePanelCaption(QWidget *parent, int left, int top, int width, int height, const QString &text)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setText(text);
    // The given height is only a minimum: 13 becomes 16 where the font's line height is 16, so the
    // text is not cut off.
    label->setGeometry(left, top, width, std::max(height, label->fontMetrics().height()));
    return label;
}

QLabel *makePanelTitle(QWidget *parent, int left, int top, const QFont &font, const char *key)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFont(font);
    label->setText(langText(QString::fromLatin1(key)));
    // The height comes from the font passed in, so a larger title font needs no change by the
    // caller.
    label->setGeometry(left, top, TitleLabelWidth, QFontMetrics(font).height());
    return label;
}

void makePanelFrame(QFrame *panel)
{
    panel->setFrameShape(QFrame::NoFrame);
    panel->setAutoFillBackground(true);
}

QString channelStateText(const QString &channel, bool on)
{
    return spokenCaption(channel) + QStringLiteral(": ") + spokenCaption(langText(on ? "lang_Hint_ON" : "lang_Hint_OFF"));
}
