#pragma once
// What a screen reader says of a control. Captions of the text table often
// end in a colon or carry padding blanks; a spoken name does without them.

#include <QString>

class QWidget;

// Caption without surrounding blanks and without a trailing colon.
QString spokenCaption(const QString &caption);

// A menu caption as spoken: without its mnemonic, "(&S)" or "&".
QString withoutMnemonic(const QString &caption);

// Sets the accessible name and description when they differ from what the
// widget has: tiles repeat their texts with every record, and each change
// is an event for assistive technology.
void setAccessibleTexts(QWidget *widget, const QString &name, const QString &description = QString());
