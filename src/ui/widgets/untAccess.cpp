/*
 * Strips surrounding spaces and trailing colons from captions, and sets a widget's accessible
 * texts where they differ.
 */
#include "widgets/untAccess.h"

#include <QWidget>

QString SpokenCaption(const QString &caption)
{
    QString text = caption.trimmed();
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A)))
        text.chop(1);
    // Trims again for a space before the colon: "Port :" gives "Port".
    return text.trimmed();
}

void SetAccessibleTexts(QWidget *widget, const QString &name, const QString &description)
{
    if (!widget)
        return;
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
    if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}
