#pragma once
// A picture of the welcome page, made only when it is first painted or
// asked for: a window that hands over at once, or a highlight never
// pointed at, costs no rendering.

#include <QPixmap>
#include <QWidget>

#include <functional>

class WelcomePicture : public QWidget
{
    Q_OBJECT
public:
    using Maker = std::function<QPixmap()>;

    explicit WelcomePicture(QWidget *parent = nullptr);

    // The picture drawn at its logical size (its pixels over its device
    // pixel ratio); one made before is dropped.
    void setMaker(Maker maker);
    QPixmap picture();
    // The picture goes until it is painted or asked for again.
    void release();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Maker m_maker;
    QPixmap m_picture;
    bool m_made = false;
};
