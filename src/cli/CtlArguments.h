#pragma once
// The line of one command after its name: its words, the options given and
// the environment, with the checks that every command's parser shares. A
// failed check keeps the line to show: a usage error (exit 2) or a local
// one (exit 4), such as a password file that cannot be read.

#include "CtlSyntax.h"
#include "CtlTexts.h"
#include "DeviceTarget.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

class CtlContext;
class QCommandLineParser;

class CtlArguments
{
public:
    CtlArguments(const CtlSyntax::Subcommand &subcommand, const QStringList &words, const QCommandLineParser &options,
                 CtlContext &context, const QProcessEnvironment &environment);

    CtlContext &context() const { return m_context; }
    const CtlTexts &texts() const;
    const QProcessEnvironment &environment() const { return m_environment; }
    // The words after the command's name.
    const QStringList &words() const { return m_words; }
    // By any name of the option.
    bool isSet(const QString &option) const;
    QString value(const QString &option) const;
    QStringList values(const QString &option) const;

    // False, with the command's synopsis as the error, unless there are
    // exactly count words.
    bool hasWordCount(int count);
    // The first word as a device; nothing with the error kept.
    std::optional<DeviceTarget> device();
    // The first line of the file the option names; nothing with the local
    // error kept when it cannot be read.
    std::optional<QString> passwordFrom(const QString &option);

    // Keep the error; nullptr, so that a parser may return it.
    std::nullptr_t usage(const QString &error);
    // The usage error that shows the command's synopsis.
    std::nullptr_t synopsisError();
    std::nullptr_t localError(const QString &error);

    QString error() const { return m_error; }
    bool isLocalError() const { return m_localError; }

private:
    const CtlSyntax::Subcommand &m_subcommand;
    QStringList m_words;
    const QCommandLineParser &m_options;
    CtlContext &m_context;
    QProcessEnvironment m_environment;
    QString m_error;
    bool m_localError = false;
};
