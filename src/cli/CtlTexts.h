#pragma once
// The texts of tarvexctl: the program's built-in rows and the command-line
// tool's own, with the rows of lang.txt over them. The language is the one
// program.ini selects, English when no file selects one. Neither file is
// ever written from here.

#include "lang/LanguageList.h"

#include <QString>

class CtlTexts
{
public:
    CtlTexts();

    // Reads folder/lang.txt and the language of folder/program.ini.
    void load(const QString &folder);
    void setChinese(bool chinese) { m_list.setChinese(chinese); }
    bool chinese() const { return m_list.isChinese(); }

    // The text of key in the current language, without the leading blank
    // that the window's status texts carry.
    QString text(const char *key) const;

private:
    LanguageList m_list;
};
