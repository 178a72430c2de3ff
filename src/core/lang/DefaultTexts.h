#pragma once
// The built-in text table: every text key with its Chinese and English text.

#include "lang/LanguageList.h"

#include <QString>

// Name of the language file in the program's folder.
inline constexpr char LangFileName[] = "lang.txt";

// Passes every built-in row, in table order, to addDefault.
void addDefaultTexts(LanguageList &list);
