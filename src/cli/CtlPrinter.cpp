#include "CtlPrinter.h"

#include <QFileDevice>
#include <QJsonDocument>

CtlPrinter::CtlPrinter(QIODevice &out, QIODevice &err, bool json, bool errIsTerminal)
    : FOut(out), FErr(err), FJson(json), FTerminal(errIsTerminal)
{
}

void CtlPrinter::write(QIODevice &device, const QString &text)
{
    device.write(text.toUtf8());
    if (auto *file = qobject_cast<QFileDevice *>(&device))
        file->flush();
}

void CtlPrinter::result(const CommandResult &r)
{
    if (FTerminal && FLastShown >= 0)
        write(FErr, QStringLiteral("\n"));
    FLastShown = -1;
    if (FJson) {
        QJsonObject doc = r.json;
        doc.insert(QStringLiteral("ok"), r.ok());
        doc.insert(QStringLiteral("exit"), int(r.code));
        if (!r.ok())
            doc.insert(QStringLiteral("error"), r.error);
        write(FOut, QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Indented)));
    } else if (!r.raw.isEmpty()) {
        FOut.write(r.raw);
        if (auto *file = qobject_cast<QFileDevice *>(&FOut))
            file->flush();
    } else if (!r.lines.isEmpty()) {
        write(FOut, r.lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    if (!r.ok())
        write(FErr, QStringLiteral("tarvexctl: %1\n").arg(r.error));
}

void CtlPrinter::note(const QString &line)
{
    if (!FJson)
        write(FOut, line + QLatin1Char('\n'));
}

void CtlPrinter::progress(int percent)
{
    percent = qBound(0, percent, 100);
    if (FTerminal) {
        if (percent == FLastShown)
            return;
        constexpr int Width = 40;
        const int filled = percent * Width / 100;
        write(FErr, QStringLiteral("\r[%1%2] %3%").arg(QString(filled, QLatin1Char('#')), QString(Width - filled, QLatin1Char(' '))).arg(percent, 3));
        FLastShown = percent;
        return;
    }
    // A line every tenth, so that logs stay short.
    if (FLastShown >= 0 && percent / 10 == FLastShown / 10)
        return;
    FLastShown = percent;
    write(FErr, QStringLiteral("progress %1%\n").arg(percent));
}
