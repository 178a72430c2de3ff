#pragma once

#include "widgets/ColorScheme.h"

#include <QColor>
#include <QFrame>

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
