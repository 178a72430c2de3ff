#pragma once
// Makes a widget that is no button act as a link: a left click released
// over it activates it, and so do Enter and Space while it has the focus;
// the pointer coming or going and the focus moving change its light.

#include <QObject>

class QWidget;

class LinkArea : public QObject
{
    Q_OBJECT
public:
    // A widget that does not activate only lights up: its clicks go by.
    LinkArea(QWidget *widget, bool activates);

signals:
    void activated();
    // Under the pointer or not, focused or not: the light may change.
    void lightChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_activates;
};
