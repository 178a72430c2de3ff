#include "Controls.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLayout>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollBar>

void installFontSubstitutes()
{
    QFont::insertSubstitutions(QString::fromUtf8(FontYaHei),
                               {QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"),
                                QStringLiteral("Noto Sans CJK SC")});
    // The family the system's font is drawn in, not the name it goes by
    // ("Sans Serif" stands for whatever fontconfig chooses, and each font
    // named so asks fontconfig again).
    const QString sans = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    // The Chinese font follows for glyphs the sans-serif font lacks.
    const QStringList sansFamilies{sans, QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")};
    QFont::insertSubstitutions(QString::fromLatin1(FontTahoma), sansFamilies);
    QFont::insertSubstitutions(QString::fromLatin1(FontMSSansSerif), sansFamilies);
}

namespace {

// The named family with its substitutes, led by the first of them that is
// installed: Qt settles on that one in any case, but asks fontconfig for the
// missing family's fallbacks first, once per family and script, which costs
// more than the rest of the font's loading. The substitutes stay behind it,
// so glyphs it lacks fall back as before.
QStringList installedFamilies(const char *family)
{
    // families() only lists what the database holds; hasFamily() would ask
    // fontconfig for aliases, which costs more than it saves.
    const QStringList installed = QFontDatabase::families();
    const QString named = QString::fromUtf8(family);
    if (installed.contains(named, Qt::CaseInsensitive))
        return {named};
    const QStringList substitutes = QFont::substitutes(named);
    for (const QString &substitute : substitutes) {
        if (installed.contains(substitute, Qt::CaseInsensitive))
            return QStringList{substitute} + substitutes;
    }
    return {named};
}

QFont namedFont(const char *family, bool bold)
{
    QFont font;
    font.setFamilies(installedFamilies(family));
    font.setBold(bold);
    return font;
}

} // namespace

QFont uiFont(const char *family, int pixelSize, bool bold, bool underline)
{
    QFont font = namedFont(family, bold);
    font.setPixelSize(pixelSize);
    font.setUnderline(underline);
    return font;
}

QFont uiPointFont(const char *family, int pointSize, bool bold)
{
    QFont font = namedFont(family, bold);
    font.setPointSize(pointSize);
    return font;
}

QLabel *newLabel(QWidget *parent, const QRect &geometry)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    return label;
}

void setFontColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, color);
        palette.setColor(group, QPalette::WindowText, color);
    }
    widget->setPalette(palette);
}

namespace {

// A widget with a style sheet keeps the palette it was polished with and is
// not told when the application palette changes; its parent is, and then it
// is polished again.
class RepolishOnPaletteChange : public QObject
{
public:
    explicit RepolishOnPaletteChange(QWidget *widget) : QObject(widget), m_widget(widget)
    {
        if (QWidget *parent = widget->parentWidget())
            parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget->parentWidget() && event->type() == QEvent::PaletteChange) {
            const QString sheet = m_widget->styleSheet();
            m_widget->setStyleSheet(QString());
            m_widget->setStyleSheet(sheet);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_widget;
};

} // namespace

void showPasswordStars(QLineEdit *edit)
{
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    new RepolishOnPaletteChange(edit);
}
