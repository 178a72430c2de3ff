/*
 * Turns captions into spoken names and sets them on widgets without needless change events.
 */
#include "widgets/Accessibility.h"

#include <QRegularExpression>
#include <QWidget>

QString spokenCaption(const QString &caption)
{
    QString text = caption.trimmed();
    // Takes the ASCII and the full-width colon, repeated ones too. The trim afterwards removes a
    // blank that stood before the colon: "Path : " becomes "Path".
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A)))
        text.chop(1);
    return text.trimmed();
}

QString withoutMnemonic(const QString &caption)
{
    // Matches a mnemonic in brackets at the end, so "Save(&S)" becomes "Save".
    static const QRegularExpression trailing(QStringLiteral("\\(&[^)]\\)\\s*$"));
    QString text = caption;
    text.remove(trailing);
    // "&&" is a literal ampersand.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

void setAccessibleTexts(QWidget *widget, const QString &name, const QString &description)
{
    if (!widget)
        return;
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
    if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}
