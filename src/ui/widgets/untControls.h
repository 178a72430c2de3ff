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

// Families as the windows name them; InstallFontSubstitutes maps each to a
// font of this system.
extern const char *const FontYaHei;        // Chinese sans-serif
extern const char *const FontTahoma;       // system sans-serif
extern const char *const FontMSSansSerif;  // system sans-serif

void InstallFontSubstitutes();
QFont KivoFont(const char *family, int pixelSize, bool bold = false, bool underline = false);
// The same at a point size.
QFont KivoPointFont(const char *family, int pointSize, bool bold = false);
// The typeface the cards and panels name, at a point size.
inline QFont CardFont(int pointSize, bool bold = false)
{
    return KivoPointFont(FontYaHei, pointSize, bold);
}

// A label that never interprets its text as markup.
QLabel *NewLabel(QWidget *parent, const QRect &geometry);
// Text colour of an edit, enabled or not.
void SetFontColor(QWidget *widget, const QColor &color);
// Shows a password edit's characters as stars, whatever the style's own.
void ShowPasswordStars(QLineEdit *edit);

class TPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TPanel(QWidget *parent = nullptr);

    // Fills the panel with Color; an invalid colour leaves it unfilled.
    void SetColor(const QColor &color);
    // Fills the panel with a colour of the scheme, following palette changes.
    void SetColor(ColorScheme::Role role);
    // The fill as it is now (a scheme colour follows the palette).
    QColor Color() const { return FColor.isValid() ? palette().color(QPalette::Window) : QColor(); }


signals:
    void Resized();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor FColor;
};

// A scroll box whose content panel scrolls vertically only.
class TScrollBox : public QScrollArea
{
    Q_OBJECT
public:
    explicit TScrollBox(QWidget *parent = nullptr);

    // The scrolled panel; it takes its height from its layout.
    TPanel *Content() const { return FContent; }
    // Gives the content the height its layout needs and lays it out now,
    // not on the next pass of the event loop. The width stays.
    void FitContent();

private:
    TPanel *FContent = nullptr;
};

// An edit with its caption label beside it (left) or above it, kept in place
// when the edit moves, and enabled and shown together with the edit. The
// label is the edit's buddy and lets clicks through to what lies below it.
class TLabeledEdit : public QLineEdit
{
    Q_OBJECT
public:
    enum TLabelPosition { lpAbove, lpLeft };

    explicit TLabeledEdit(QWidget *parent, TLabelPosition position = lpLeft, int spacing = 3);
    ~TLabeledEdit() override;

    QLabel *EditLabel() const { return FLabel; }
    void SetLabelText(const QString &text);
    // A label of this width instead of its text's (0: the text's).
    void SetLabelWidth(int Width);
    void SetNumbersOnly(bool on);
    // Limits what the user types to Length characters (0: no limit). A text
    // the program sets is kept whole, as the original toolkit's edits do: a
    // six-byte password read from a device stays six characters in a field
    // that takes five typed ones, and is written back unchanged.
    void SetTypingLimit(int Length);
    int TypingLimit() const { return FTypingLimit; }
    void setVisible(bool visible) override;

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeLabel();
    void limitTyped();

    QPointer<QLabel> FLabel;
    TLabelPosition FPosition;
    int FSpacing;
    int FLabelWidth = 0;
    int FTypingLimit = 0;
    qsizetype FLength = 0; // the text's length as of its last reported change
};
