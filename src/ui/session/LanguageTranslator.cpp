#include "session/LanguageTranslator.h"

#include "lang/LanguageList.h"

LanguageTranslator::LanguageTranslator(const LanguageList &texts, QObject *parent) : QTranslator(parent), m_texts(texts) {}

QString LanguageTranslator::translate(const char *context, const char *sourceText, const char *, int) const
{
    // Qt's own widgets ask under their class names: those keep their texts.
    if (qstrcmp(context, ProgramTextContext) != 0)
        return QString();
    const QString text = m_texts.textOf(QString::fromUtf8(sourceText));
    // A null answer would mean "not found" and show the key instead of a
    // text that is empty on purpose.
    return text.isNull() ? QString(QLatin1String("")) : text;
}
