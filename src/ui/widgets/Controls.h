#pragma once
// Small controls the windows are built from: a coloured panel that keeps its
// children at fixed distances from chosen edges, a scroll box whose content
// grows with its children, an edit with its own caption label, and the fonts
// the windows name mapped to fonts that exist here.

#include "widgets/ColorScheme.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QScrollArea>

// Families as the windows name them; installFontSubstitutes maps each to a
// font of this system.
inline constexpr char FontYaHei[] = "微软雅黑";         // Chinese sans-serif
inline constexpr char FontTahoma[] = "Tahoma";         // system sans-serif
inline constexpr char FontMSSansSerif[] = "MS Sans Serif"; // system sans-serif

void installFontSubstitutes();
QFont uiFont(const char *family, int pixelSize, bool bold = false, bool underline = false);
// The same at a point size.
QFont uiPointFont(const char *family, int pointSize, bool bold = false);
// The typeface the cards and panels name, at a point size.
inline QFont cardFont(int pointSize, bool bold = false)
{
    return uiPointFont(FontYaHei, pointSize, bold);
}

// A label that never interprets its text as markup.
QLabel *newLabel(QWidget *parent, const QRect &geometry);
// Text colour of an edit, enabled or not.
void setFontColor(QWidget *widget, const QColor &color);
// Shows a password edit's characters as stars, whatever the style's own.
void showPasswordStars(QLineEdit *edit);

class FillPanel : public QFrame
{
    Q_OBJECT
public:
    explicit FillPanel(QWidget *parent = nullptr);

    // Fills the panel with Color; an invalid colour leaves it unfilled.
    void setColor(const QColor &color);
    // Fills the panel with a colour of the scheme, following palette changes.
    void setColor(ColorScheme::Role role);
    // The fill as it is now (a scheme colour follows the palette).
    QColor color() const { return m_color.isValid() ? palette().color(QPalette::Window) : QColor(); }


signals:
    void resized();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor m_color;
};

// A scroll box whose content panel scrolls vertically only; the control
// that takes the focus is scrolled into view.
class VerticalScrollBox : public QScrollArea
{
    Q_OBJECT
public:
    explicit VerticalScrollBox(QWidget *parent = nullptr);

    // The scrolled panel; it takes its height from its layout.
    FillPanel *content() const { return m_content; }
    // Gives the content the height its layout needs and lays it out now,
    // not on the next pass of the event loop. The width stays.
    void fitContent();

private:
    FillPanel *m_content = nullptr;
};

// An edit with its caption label beside it (left) or above it, kept in place
// when the edit moves, and enabled and shown together with the edit. The
// label is the edit's buddy and lets clicks through to what lies below it.
class LabeledEdit : public QLineEdit
{
    Q_OBJECT
public:
    enum LabelPosition { lpAbove, lpLeft };

    explicit LabeledEdit(QWidget *parent, LabelPosition position = lpLeft, int spacing = 3);
    ~LabeledEdit() override;

    QLabel *editLabel() const { return m_label; }
    void setLabelText(const QString &text);
    // A label of this width instead of its text's (0: the text's).
    void setLabelWidth(int width);
    void setNumbersOnly(bool on);
    // Limits what the user types to Length characters (0: no limit). A text
    // the program sets is kept whole, as the original toolkit's edits do: a
    // six-byte password read from a device stays six characters in a field
    // that takes five typed ones, and is written back unchanged.
    void setTypingLimit(int length);
    int typingLimit() const { return m_typingLimit; }
    void setVisible(bool visible) override;

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeLabel();
    void limitTyped();

    QPointer<QLabel> m_label;
    LabelPosition m_position;
    int m_spacing;
    int m_labelWidth = 0;
    int m_typingLimit = 0;
    qsizetype m_length = 0; // the text's length as of its last reported change
};
