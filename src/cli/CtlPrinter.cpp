/*
 * Writes results, notes and progress to the two devices. m_lastShown links progress() and
 * result(): it holds the last percentage shown, or -1 when none is, and result() uses it to close
 * a bar left open on the terminal.
 */
#include "CtlPrinter.h"

#include <QFileDevice>
#include <QJsonDocument>

CtlPrinter::CtlPrinter(QIODevice &out, QIODevice &err, bool json, bool errIsTerminal)
    : m_out(out), m_err(err), m_json(json), m_terminal(errIsTerminal)
{
}

void CtlPrinter::write(QIODevice &device, const QString &text)
{
    // File devices buffer, so each text is flushed at once; otherwise a progress bar would lag and
    // the two streams could appear out of order.
    device.write(text.toUtf8());
    if (auto *file = qobject_cast<QFileDevice *>(&device))
        file->flush();
}

void CtlPrinter::result(const CommandResult &r)
{
    // The bar ends without a newline, so one is added before anything else is printed.
    if (m_terminal && m_lastShown >= 0)
        write(m_err, QStringLiteral("\n"));
    m_lastShown = -1;
    if (m_json) {
        // Works on a copy of the result's object; insert() replaces a key of the same name, so
        // "ok" and "exit" here win over the command's own.
        QJsonObject doc = r.json;
        doc.insert(QStringLiteral("ok"), r.ok());
        doc.insert(QStringLiteral("exit"), int(r.code));
        if (!r.ok())
            doc.insert(QStringLiteral("error"), r.error);
        write(m_out, QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Indented)));
    } else if (!r.raw.isEmpty()) {
        // Raw bytes go out unchanged, with no conversion to UTF-8 and no newline added.
        m_out.write(r.raw);
        if (auto *file = qobject_cast<QFileDevice *>(&m_out))
            file->flush();
    } else if (!r.lines.isEmpty()) {
        write(m_out, r.lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    if (!r.ok())
        write(m_err, QStringLiteral("tarvexctl: %1\n").arg(r.error));
}

void CtlPrinter::note(const QString &line)
{
    // Dropped in JSON mode, where standard output must stay a single document.
    if (!m_json)
        write(m_out, line + QLatin1Char('\n'));
}

void CtlPrinter::progress(int percent)
{
    percent = qBound(0, percent, 100);
    if (m_terminal) {
        if (percent == m_lastShown)
            return;
        constexpr int Width = 40;
        // 55 percent gives 55 * 40 / 100 = 22 marks and 18 spaces. With the number padded to 3
        // places each bar has the same length, so the carriage return overwrites the old one
        // completely.
        const int filled = percent * Width / 100;
        write(m_err, QStringLiteral("\r[%1%2] %3%").arg(QString(filled, QLatin1Char('#')), QString(Width - filled, QLatin1Char(' '))).arg(percent, 3));
        m_lastShown = percent;
        return;
    }
    // A line every tenth, so that logs stay short.
    if (m_lastShown >= 0 && percent / 10 == m_lastShown / 10)
        return;
    m_lastShown = percent;
    write(m_err, QStringLiteral("progress %1%\n").arg(percent));
}
