#pragma once
// The program's one language list, for the lookup that every window and
// status text goes through. It lives from CreateLangList to FreeLangList.

#include "lang/untLang.h"

#include <QString>

extern TKivoLangList *LangList;

// Text of Key (or of any row's text) in the current language; the key itself
// when it is found nowhere or when no list exists.
QString LangText(const QString &Key);
// The same for a key written in the code.
QString LangText(const char *Key);

// Builds LangList from the table and Folder/lang.txt (written when missing).
// The language starts from the locale; the settings file then overrides it.
void CreateLangList(const QString &Folder);
void CreateLangList(const QString &Folder, const QString &LocaleName);
void FreeLangList();
