#pragma once
// A link-styled label: menu-highlight colour, underlined while hovered.
// A disabled link is drawn greyed and its clicks fall through as background.

#include <QColor>
#include <QLabel>

class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LinkLabel(QWidget *parent = nullptr);
    bool linkEnabled() const { return m_linkEnabled; }
    void setLinkEnabled(bool enabled);
    void setHover(bool hover);
    // Tab reaches the link through its tile while it is enabled and
    // focusable; the window's own focus chain passes it by.
    void setFocusable(bool focusable);
    bool focusable() const { return m_focusable && m_linkEnabled; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateLook();
    bool m_linkEnabled = true;
    bool m_hover = false;
    bool m_focusable = false;
    // The colour last put on the palette.
    QColor m_colour;
};
