#pragma once

#include <QScrollArea>

class FillPanel;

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
