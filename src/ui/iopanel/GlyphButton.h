#pragma once
// A push button with a glyph left of its caption.

#include <QPixmap>
#include <QPushButton>

class GlyphButton : public QPushButton
{
    Q_OBJECT
public:
    explicit GlyphButton(QWidget *parent = nullptr);
    QPixmap glyph() const { return m_glyph; }
    void setGlyph(const QPixmap &glyph);

private:
    QPixmap m_glyph;
};
