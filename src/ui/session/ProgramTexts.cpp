#include "session/ProgramTexts.h"

#include <QDir>
#include <QLocale>

TKivoLangList *LangList = nullptr;

QString LangText(const QString &Key)
{
    return LangList ? LangList->AllLangFun(Key) : Key;
}

QString LangText(const char *Key)
{
    return LangText(QString::fromLatin1(Key));
}

void CreateLangList(const QString &Folder)
{
    CreateLangList(Folder, QLocale::system().name());
}

void CreateLangList(const QString &Folder, const QString &LocaleName)
{
    FreeLangList();
    LangList = new TKivoLangList;
    AddDefaultTexts(*LangList);
    LangList->Init(QDir(Folder).filePath(QString::fromLatin1(LangFileName)), LocaleName);
}

void FreeLangList()
{
    delete LangList;
    LangList = nullptr;
}
