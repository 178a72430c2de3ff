/*
 * Gives each colour role a value that suits the current palette and keeps widgets filled with it.
 * In a light palette most roles have fixed colours; in a dark one they are mixed from the
 * palette's own colours, and texts are lightened until they stand out enough. A ColorScheme is a
 * snapshot, so SchemeFill takes a fresh one whenever its widget reports a palette change and
 * writes the colour back into that widget's palette.
 */
#include "ColorScheme.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cmath>

namespace {

// Hues the dark counterparts are tinted with: the green of the section bands
// and the blue of the device column.
const QColor SectionHue(0x4C, 0xAF, 0x50);
const QColor ColumnHue(0x03, 0xA9, 0xF4);
// The blue the button icons are drawn in.
const QColor IconBlue(0x18, 0x58, 0x99);
// What a text needs against its background to read well.
constexpr double ReadableContrast = 4.5;

// Share 0 gives from, share 1 gives to. A channel of 30 mixed towards 76 at 0.14 becomes 30 +
// 6.44, rounded to 36. Alpha is not carried over; the result is opaque.
QColor mix(const QColor &from, const QColor &to, double share)
{
    const auto channel = [share](int a, int b) { return int(std::lround(a + (b - a) * share)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

double luminance(const QColor &c)
{
    // Undoes the sRGB curve, because the weights below apply to linear light.
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// Runs from 1 for equal colours to 21 for black and white, (1 + 0.05) / (0 + 0.05), whichever
// colour is passed first.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text colour on a dark background, lightened as far as it takes to read.
QColor readableOn(QColor text, const QColor &back)
{
    // Each round goes 15 percent of the remaining way to white. A text that reads well already
    // comes back unchanged; pure blue on black starts at about 2.4 and is lightened. The limit of
    // 32 ends the loop on a background so light that even white stays below the required contrast.
    for (int step = 0; step < 32 && contrast(text, back) < ReadableContrast; ++step)
        text = mix(text, Qt::white, 0.15);
    return text;
}

} // namespace

ColorScheme::ColorScheme(const QPalette &palette) : m_dark(isDark(palette)), m_palette(palette)
{
}

ColorScheme ColorScheme::current()
{
    return ColorScheme(QApplication::palette());
}

bool ColorScheme::isDark(const QPalette &palette)
{
    // Judged by the palette itself, whatever the platform calls its theme: dark means that the
    // window is darker than its text. Equal lightness counts as light.
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}

// Works on its own copy. setColor without a colour group sets the active, inactive and disabled
// groups alike, so disabled text turns black as well.
QPalette ColorScheme::lightPage(QPalette palette)
{
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase})
        palette.setColor(role, Qt::white);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, Qt::black);
    palette.setColor(QPalette::Button, QColor(0xEF, 0xEF, 0xEF));
    return palette;
}

// Light palettes use the fixed table, apart from the link and placeholder roles taken from the
// palette; dark ones go through the mixes further down. A new role needs an entry in both
// switches, since a role missing from one yields an invalid colour there.
QColor ColorScheme::color(Role role) const
{
    const QColor link = m_palette.color(QPalette::Active, QPalette::Highlight);
    const QColor disabledLink = m_palette.color(QPalette::Disabled, QPalette::WindowText);
    if (!m_dark) {
        switch (role) {
        case Role::Surface: return QColor(Qt::white);
        case Role::Section: return QColor(0xE3, 0xF9, 0xE1);
        case Role::SectionBorder: return QColor(0xD3, 0xE8, 0xD0);
        case Role::Separator: return QColor(0xC7, 0xC7, 0xC7);
        case Role::DeviceColumn: return QColor(0xE8, 0xF8, 0xFF);
        case Role::TileFrame: return QColor(0xB9, 0xD7, 0xFB);
        case Role::TileSelected: return QColor(0xE9, 0xF4, 0xFE);
        case Role::DimmedText: return QColor(0xC0, 0xC0, 0xC0);
        case Role::Link: return link;
        case Role::DisabledLink: return disabledLink;
        case Role::WebLink: return QColor(Qt::blue);
        case Role::IconAccent: return IconBlue;
        case Role::PlaceholderText: return m_palette.color(QPalette::Active, QPalette::PlaceholderText);
        }
        return QColor();
    }
    const QColor base = m_palette.color(QPalette::Active, QPalette::Base);
    const QColor window = m_palette.color(QPalette::Active, QPalette::Window);
    const QColor text = m_palette.color(QPalette::Active, QPalette::Text);
    // A tile's texts stand on its selected fill too, the lighter of its two.
    const QColor selected = mix(base, link, 0.25);
    switch (role) {
    case Role::Surface: return base;
    // The share sets how strongly the hue shows: the border takes 0.35 of it against 0.14 for the
    // fill, so the edge stays visible around the band.
    case Role::Section: return mix(base, SectionHue, 0.14);
    case Role::SectionBorder: return mix(base, SectionHue, 0.35);
    case Role::Separator: return mix(base, text, 0.35);
    // Tinted from the window colour, where the other fills start from the base colour.
    case Role::DeviceColumn: return mix(window, ColumnHue, 0.10);
    case Role::TileFrame: return mix(base, link, 0.70);
    case Role::TileSelected: return selected;
    case Role::DimmedText: return readableOn(mix(base, text, 0.5), base);
    // Measured against the selected fill instead of the base, the harder case for a light text.
    case Role::Link: return readableOn(link, selected);
    case Role::DisabledLink: return readableOn(mix(base, disabledLink, 0.6), selected);
    case Role::WebLink: return readableOn(QColor(Qt::blue), base);
    // Measured against the button colour, as that is what the icon is seen on.
    case Role::IconAccent: return readableOn(IconBlue, m_palette.color(QPalette::Active, QPalette::Button));
    case Role::PlaceholderText: return readableOn(mix(base, text, 0.5), base);
    }
    return QColor();
}

// Covers a change of one widget's palette and of the application's.
bool isPaletteChange(const QEvent *event)
{
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange;
}

// --- SchemeFill ---------------------------------------------------------------

SchemeFill::SchemeFill(QWidget *widget, ColorScheme::Role role, QPalette::ColorRole paletteRole)
    : QObject(widget), m_widget(widget), m_role(role), m_paletteRole(paletteRole)
{
    // The widget is also the parent of this object, so the filter lives exactly as long as the
    // widget it watches.
    widget->installEventFilter(this);
}

// Keeps one fill per palette role on a widget: a second call for the same palette role gives the
// existing fill the new colour role, while another palette role gets its own fill. The search
// covers direct children, so fills of nested widgets are not mistaken for this widget's.
SchemeFill *SchemeFill::attach(QWidget *widget, ColorScheme::Role role, QPalette::ColorRole paletteRole)
{
    for (SchemeFill *fill : widget->findChildren<SchemeFill *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (fill->m_paletteRole == paletteRole) {
            fill->setRole(role);
            return fill;
        }
    }
    auto *fill = new SchemeFill(widget, role, paletteRole);
    fill->apply();
    return fill;
}

void SchemeFill::setRole(ColorScheme::Role role)
{
    m_role = role;
    apply();
}

bool SchemeFill::eventFilter(QObject *watched, QEvent *event)
{
    // The setPalette() in apply() brings a palette change back here; the second apply() finds the
    // colour in place and returns, which ends the round.
    if (watched == m_widget && isPaletteChange(event))
        apply();
    return QObject::eventFilter(watched, event);
}

void SchemeFill::apply()
{
    // Setting the colour it already has sends no further change.
    const QColor colour = ColorScheme::current().color(m_role);
    // An equal colour may be merely inherited, so the brush must also be set on the widget itself
    // before the work is skipped.
    if (m_widget->palette().color(m_paletteRole) == colour && m_widget->palette().isBrushSet(QPalette::Active, m_paletteRole))
        return;
    // Starts from the widget's own palette, so that its other roles, including those set by a
    // second fill, are kept.
    QPalette palette = m_widget->palette();
    palette.setColor(m_paletteRole, colour);
    m_widget->setPalette(palette);
}
