#pragma once
// Push buttons in windows laid out to their designed sizes: a button keeps
// its designed width and widens only when its text needs more.

#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

// The width Button needs for its text. The text is measured here rather than
// handed to the style: styles widen every text button to a minimum of their
// own, wider than some designed buttons.
inline int buttonTextWidth(const QPushButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.features = QStyleOptionButton::None;
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    return button->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, button).width();
}

// Button at its designed size, wider when its text needs it.
inline void fitButton(QPushButton *button, const QSize &designed)
{
    button->setFixedSize(qMax(designed.width(), buttonTextWidth(button)), designed.height());
}
