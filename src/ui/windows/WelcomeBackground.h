#pragma once
// The welcome page's ground: a pale band behind the banner, white below, a
// thin line above the check box. Painted straight onto the window at the
// screen's device pixel ratio; it keeps no picture of its own.

#include <QWidget>

class WelcomeBackground : public QWidget
{
    Q_OBJECT
public:
    explicit WelcomeBackground(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
