#include "session/ProgramTexts.h"

#include <QDir>
#include <QLocale>

LanguageList *LangList = nullptr;

QString langText(const QString &key)
{
    return LangList ? LangList->allLangFun(key) : key;
}

QString langText(const char *key)
{
    return langText(QString::fromLatin1(key));
}

void createLangList(const QString &folder)
{
    createLangList(folder, QLocale::system().name());
}

void createLangList(const QString &folder, const QString &localeName)
{
    freeLangList();
    LangList = new LanguageList;
    addDefaultTexts(*LangList);
    LangList->init(QDir(folder).filePath(QString::fromLatin1(LangFileName)), localeName);
}

void freeLangList()
{
    delete LangList;
    LangList = nullptr;
}
