#pragma once
// The lookup that every window and status text goes through: the texts of
// the program session that is alive (see ProgramSession).

#include <QString>

// Text of key (or of any row's text) in the current language; the key itself
// when it is found nowhere or when no session exists.
QString langText(const QString &key);
// The same for a key written in the code.
QString langText(const char *key);
