#pragma once
// Serves the language list to Qt's translation lookup, so that every window
// and widget finds the session's texts through langText() without holding
// the list.

#include <QTranslator>

class LanguageList;

// The context under which the program's own texts are looked up.
inline constexpr char ProgramTextContext[] = "tarvex";

class LanguageTranslator : public QTranslator
{
    Q_OBJECT
public:
    explicit LanguageTranslator(const LanguageList &texts, QObject *parent = nullptr);

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }

private:
    const LanguageList &m_texts;
};
