/*
 * Gives a command's parser its words and options and keeps the one error that stops it. A failed
 * check stores a line and a flag through usage() or localError() and hands back false, nullopt or
 * nullptr; CtlCommandLine::parse() then reads error() and isLocalError(). A later failure
 * overwrites an earlier one. The subcommand, option parser and context are held by reference, so
 * they must outlive this object.
 */
#include "CtlArguments.h"

#include "CtlContext.h"

#include <QCommandLineParser>
#include <QFile>

CtlArguments::CtlArguments(const CtlSyntax::Subcommand &subcommand, const QStringList &words,
                           const QCommandLineParser &options, CtlContext &context,
                           const QProcessEnvironment &environment)
    : m_subcommand(subcommand), m_words(words), m_options(options), m_context(context), m_environment(environment)
{
}

const CtlTexts &CtlArguments::texts() const
{
    return m_context.texts();
}

bool CtlArguments::isSet(const QString &option) const
{
    return m_options.isSet(option);
}

QString CtlArguments::value(const QString &option) const
{
    return m_options.value(option);
}

QStringList CtlArguments::values(const QString &option) const
{
    return m_options.values(option);
}

bool CtlArguments::hasWordCount(int count)
{
    if (m_words.size() == count)
        return true;
    synopsisError();
    return false;
}

std::optional<DeviceTarget> CtlArguments::device()
{
    // value(0) is an empty string when there are no words, so no bounds check is needed here;
    // isEmpty() below then tells a missing device from a mistyped one.
    const std::optional<DeviceTarget> target = DeviceTarget::parse(m_words.value(0));
    if (target)
        return target;
    if (m_words.isEmpty())
        usage(QStringLiteral("%1 needs a DEVICE (see tarvexctl %1 --help)").arg(QString::fromLatin1(m_subcommand.name)));
    else
        usage(texts().text("lang_Cli_BadDevice").arg(m_words.value(0)));
    return std::nullopt;
}

std::optional<QString> CtlArguments::passwordFrom(const QString &option)
{
    const QString path = value(option);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        localError(texts().text("lang_Cli_FileUnreadable").arg(path, f.errorString()));
        return std::nullopt;
    }
    // Reads at most 4096 bytes and cuts only line-end bytes, so a trailing space stays part of the
    // password. An empty file gives an empty password, not nullopt.
    QByteArray line = f.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

std::nullptr_t CtlArguments::usage(const QString &error)
{
    m_error = error;
    m_localError = false;
    return nullptr;
}

std::nullptr_t CtlArguments::synopsisError()
{
    return usage(QStringLiteral("use: tarvexctl %1").arg(QString::fromLatin1(m_subcommand.synopsis)));
}

std::nullptr_t CtlArguments::localError(const QString &error)
{
    m_error = error;
    m_localError = true;
    return nullptr;
}
