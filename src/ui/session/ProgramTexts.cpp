/*
 * Looks texts up through QCoreApplication::translate under one fixed context, so the installed
 * translators decide the language.
 */
#include "session/ProgramTexts.h"

#include "session/LanguageTranslator.h"

#include <QCoreApplication>

QString langText(const QString &key)
{
    return QCoreApplication::translate(ProgramTextContext, key.toUtf8().constData());
}

QString langText(const char *key)
{
    return QCoreApplication::translate(ProgramTextContext, key);
}
