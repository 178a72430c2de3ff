#pragma once
// The colours the windows paint their own backgrounds, frames and lines
// with, taken from the application palette. Under a light palette they are
// the windows' fixed design colours; under a dark one (window darker than its
// text) each gets a dark counterpart built from the palette's own colours, so
// texts drawn in the palette's text colours stay readable on them.

#include <QColor>
#include <QObject>
#include <QPalette>

class QWidget;

class ColorScheme
{
public:
    // What a colour is used for.
    enum class Role {
        Surface,          // cards, panels and the white inner frames
        Section,          // the pale green fill of section bands
        SectionBorder,    // the outline of bands and inner frames
        Separator,        // dotted lines inside a panel
        DeviceColumn,     // the pale blue column behind the device list
        TileFrame,        // a tile's outline and its separator
        TileSelected,     // the fill of the tile clicked last
        DimmedText,       // texts of edits that do not apply (DHCP)
        Link,             // a tile's action texts
        DisabledLink,     // an action the device does not offer
        WebLink,          // a web address to click (about window)
        IconAccent,       // the blue strokes of button icons (search, chevrons)
        PlaceholderText,  // the hint in an empty edit
    };

    explicit ColorScheme(const QPalette &palette);
    // The scheme of the application palette as it is now.
    static ColorScheme current();

    static bool isDark(const QPalette &palette);
    // Palette for a page drawn from pictures made for a white ground: it keeps
    // its light look under any palette, so its texts stay dark on white.
    static QPalette lightPage(QPalette palette);
    bool isDark() const { return m_dark; }
    QColor color(Role role) const;

private:
    bool m_dark = false;
    QPalette m_palette;
};

// Keeps one colour role of a widget's palette (its background by default) at
// a scheme colour, also after the application palette changes. Owned by the
// widget it colours.
class SchemeFill : public QObject
{
    Q_OBJECT
public:
    static SchemeFill *attach(QWidget *widget, ColorScheme::Role role, QPalette::ColorRole paletteRole = QPalette::Window);
    void setRole(ColorScheme::Role role);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SchemeFill(QWidget *widget, ColorScheme::Role role, QPalette::ColorRole paletteRole);
    void apply();

    QWidget *m_widget;
    ColorScheme::Role m_role;
    QPalette::ColorRole m_paletteRole;
};

// True for the events that say the colours a widget paints with changed.
bool isPaletteChange(const QEvent *event);
