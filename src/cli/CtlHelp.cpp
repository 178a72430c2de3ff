/*
 * Renders the tables of CtlSyntax as plain help, a roff manual page and completion words. The
 * public functions build a list of lines or words and join it at the end; the helpers above them
 * spell options, word the exit codes and escape text for roff. Nothing here is state, so a change
 * in the tables shows in each form at the next call.
 */
#include "CtlHelp.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

using Option = CtlSyntax::Option;

// One letter gets one dash and longer names two: "o" becomes "-o" and "output" becomes "--output".
QString spelt(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

QString optionHelpLine(const Option &o)
{
    QStringList spelling;
    for (const QString &n : o.names)
        spelling << spelt(n);
    QString left = spelling.join(QStringLiteral(", "));
    if (o.valueName)
        left += QLatin1Char(' ') + QString::fromLatin1(o.valueName);
    // The negative width pads on the right, so descriptions line up in one column. "-o, --output
    // FILE" has 17 characters and gets 9 spaces. The longest now, "--new-password-file FILE", has
    // 24; a text over 26 would not be cut but would push its description to the right.
    return QStringLiteral("  %1 %2").arg(left, -26).arg(QString::fromLatin1(o.description));
}

// Help and the manual word the exit codes alike; the manual adds examples.
QString exitStatusText(bool withExamples)
{
    QStringList parts;
    for (const CtlSyntax::ExitStatus &s : CtlSyntax::program().exitStatus) {
        QString part = QStringLiteral("%1 %2").arg(s.code).arg(QString::fromLatin1(s.meaning));
        // Only code 4 has an example in the table, so the manual says "4 local error (a port in
        // use, a file unreadable)" where the help says "4 local error".
        if (withExamples && s.example)
            part += QStringLiteral(" (%1)").arg(QString::fromLatin1(s.example));
        parts << part;
    }
    return parts.join(QStringLiteral(", ")) + QLatin1Char('.');
}

// Escapes one line of running text for roff. Backslashes must be doubled first: the next step adds
// backslashes of its own, and in the other order "\-" would become "\\-". A leading dot or
// apostrophe would make roff read the line as a request, so the zero-width "\&" goes before it.
// Only the start of the string is checked, so the text must not contain line breaks.
QString roff(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    if (text.startsWith(QLatin1Char('.')) || text.startsWith(QLatin1Char('\'')))
        text.prepend(QStringLiteral("\\&"));
    return text;
}

// Decodes the table's text as Latin-1. Without this overload a char pointer would convert to
// QString by itself, and that conversion reads UTF-8.
QString roff(const char *text)
{
    return roff(QString::fromLatin1(text));
}

QString lines(const QStringList &list)
{
    return list.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

QString CtlHelp::programHelp()
{
    const CtlSyntax::Program &program = CtlSyntax::program();
    QStringList out;
    out << QStringLiteral("Usage: tarvexctl %1").arg(QString::fromLatin1(program.usage)) << QString()
        << QString::fromLatin1(program.purpose) << QString() << QStringLiteral("Commands:");
    // The name column is 9 wide; the longest command now is "restart" with 7 letters, and a name
    // over 9 would break the alignment.
    for (const CtlSyntax::Subcommand &s : CtlSyntax::subcommands())
        out << QStringLiteral("  %1 %2").arg(QString::fromLatin1(s.name), -9).arg(QString::fromLatin1(s.summary));
    out << QString() << QString::fromLatin1(program.deviceRule) << QString() << QStringLiteral("Options:");
    for (const Option &o : CtlSyntax::options())
        out << optionHelpLine(o);
    out << QString() << QStringLiteral("Exit codes: ") + exitStatusText(false)
        << QStringLiteral("Run \"tarvexctl COMMAND --help\" for the help of one command.");
    return lines(out);
}

QString CtlHelp::commandHelp(const CtlSyntax::Subcommand &s)
{
    QStringList out;
    out << QStringLiteral("Usage: tarvexctl %1").arg(QString::fromLatin1(s.synopsis)) << QString()
        << QString::fromLatin1(s.description) << QString() << QStringLiteral("Options:");
    // Common options come first, then the command's own in the order its table row lists them,
    // since optionsOf() builds the list that way.
    for (const Option *o : CtlSyntax::optionsOf(s))
        out << optionHelpLine(*o);
    return lines(out);
}

QString CtlHelp::completionWords(const QString &subcommand)
{
    QStringList words;
    // At the top level each option appears once, by its key, and only if it makes sense without a
    // command. After a command every spelling is offered, so "image" gives both "-o" and
    // "--output". An unknown command leaves the list empty and the result is a bare newline.
    if (subcommand.isEmpty()) {
        for (const CtlSyntax::Subcommand &s : CtlSyntax::subcommands())
            words << QString::fromLatin1(s.name);
        for (const Option &o : CtlSyntax::options()) {
            if (o.withoutCommand)
                words << spelt(o.key());
        }
    } else if (const CtlSyntax::Subcommand *s = CtlSyntax::subcommand(subcommand)) {
        for (const Option *o : CtlSyntax::optionsOf(*s)) {
            for (const QString &n : o->names)
                words << spelt(n);
        }
        words << s->words;
    }
    return words.join(QLatin1Char(' ')) + QLatin1Char('\n');
}

// Order matters throughout, as roff reads the page line by line: .TP takes the next line as the
// tag and what follows as its indented text. Table texts go through roff(), while the macros are
// written raw, because escaping them would print them as text.
QString CtlHelp::manPage()
{
    const CtlSyntax::Program &program = CtlSyntax::program();
    QStringList m;
    m << QStringLiteral(".TH TARVEXCTL 1 \"\" \"tarvexctl %1\" \"User Commands\"").arg(QCoreApplication::applicationVersion())
      << QStringLiteral(".SH NAME") << QStringLiteral("tarvexctl \\- ") + roff(program.name)
      << QStringLiteral(".SH SYNOPSIS") << QStringLiteral(".B tarvexctl") << roff(program.usage)
      << QStringLiteral(".SH DESCRIPTION")
      << roff(QStringLiteral("%1 %2").arg(QString::fromLatin1(program.engine), QString::fromLatin1(program.deviceRule)))
      << QStringLiteral(".SH COMMANDS");
    for (const CtlSyntax::Subcommand &s : CtlSyntax::subcommands())
        m << QStringLiteral(".TP") << QStringLiteral(".B %1").arg(roff(s.synopsis)) << roff(s.description);
    m << QStringLiteral(".SH OPTIONS");
    for (const Option &o : CtlSyntax::options()) {
        QStringList spelling;
        for (const QString &n : o.names)
            spelling << (n.size() == 1 ? QStringLiteral("\\-") : QStringLiteral("\\-\\-")) + roff(n);
        // .BR sets its arguments in bold and roman by turns. For "h help" the line is .BR \-h ", "
        // \-\-help, so the names are bold and the comma between them is not. An option with a
        // value uses .B instead, which makes the whole head bold.
        QString head = QStringLiteral(".BR ") + spelling.join(QStringLiteral(" \", \" "));
        if (o.valueName)
            head = QStringLiteral(".B %1 \" %2\"").arg(spelling.join(QStringLiteral(", ")), QString::fromLatin1(o.valueName));
        m << QStringLiteral(".TP") << head << roff(o.description);
    }
    m << QStringLiteral(".SH ENVIRONMENT");
    for (const CtlSyntax::Variable &v : program.environment)
        m << QStringLiteral(".TP") << QStringLiteral(".B %1").arg(QString::fromLatin1(v.name)) << roff(v.description);
    // .nf turns off line filling, so each example keeps its own line; without it roff would run
    // them together into a paragraph. The .fi at the end turns filling on again.
    m << QStringLiteral(".SH EXIT STATUS") << roff(exitStatusText(true)) << QStringLiteral(".SH FILES")
      << roff(program.files) << QStringLiteral(".SH EXAMPLES") << QStringLiteral(".nf");
    for (const CtlSyntax::Subcommand &s : CtlSyntax::subcommands()) {
        for (const QString &example : s.examples)
            m << roff(example);
    }
    m << QStringLiteral(".fi");
    return lines(m);
}
