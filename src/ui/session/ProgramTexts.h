#pragma once
// The program's one language list, for the lookup that every window and
// status text goes through. It lives from createLangList to freeLangList.

#include "lang/DefaultTexts.h"

#include <QString>

extern LanguageList *LangList;

// Text of Key (or of any row's text) in the current language; the key itself
// when it is found nowhere or when no list exists.
QString langText(const QString &key);
// The same for a key written in the code.
QString langText(const char *key);

// Builds LangList from the table and Folder/lang.txt (written when missing).
// The language starts from the locale; the settings file then overrides it.
void createLangList(const QString &folder);
void createLangList(const QString &folder, const QString &localeName);
void freeLangList();
