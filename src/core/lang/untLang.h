#pragma once
// The program's one language list, its built-in text table and the lookup
// every window and status text goes through.

#include "lang/KivoLang.h"

#include <QString>

// Exists from CreateLangList to FreeLangList.
extern TKivoLangList *LangList;

// Name of the language file in the program's folder.
extern const char *const LangFileName;

// Passes every built-in row, in table order, to AddDefault.
void AddDefaultTexts(TKivoLangList &list);

// Text of Key (or of any row's text) in the current language; the key itself
// when it is found nowhere or when no list exists.
QString LangText(const QString &Key);

// Builds LangList from the table and Folder/lang.txt (written when missing).
// The language starts from the locale; the settings file then overrides it.
void CreateLangList(const QString &Folder);
void CreateLangList(const QString &Folder, const QString &LocaleName);
void FreeLangList();
