#include "untControls.h"

#include <QEvent>
#include <QFontDatabase>
#include <QLayout>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollBar>

const char *const FontYaHei = "微软雅黑";
const char *const FontTahoma = "Tahoma";
const char *const FontMSSansSerif = "MS Sans Serif";

void InstallFontSubstitutes()
{
    QFont::insertSubstitutions(QString::fromUtf8(FontYaHei),
                               {QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"),
                                QStringLiteral("Noto Sans CJK SC")});
    const QString sans = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    // The Chinese font follows for glyphs the sans-serif font lacks.
    const QStringList sansFamilies{sans, QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")};
    QFont::insertSubstitutions(QString::fromLatin1(FontTahoma), sansFamilies);
    QFont::insertSubstitutions(QString::fromLatin1(FontMSSansSerif), sansFamilies);
}

QFont KivoFont(const char *family, int pixelSize, bool bold, bool underline)
{
    QFont font(QString::fromUtf8(family));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

QFont KivoPointFont(const char *family, int pointSize, bool bold)
{
    QFont font(QString::fromUtf8(family));
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

QLabel *NewLabel(QWidget *parent, const QRect &geometry)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    return label;
}

void SetFontColor(QWidget *widget, const QColor &color)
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
    explicit RepolishOnPaletteChange(QWidget *widget) : QObject(widget), FWidget(widget)
    {
        if (QWidget *parent = widget->parentWidget())
            parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == FWidget->parentWidget() && event->type() == QEvent::PaletteChange) {
            const QString sheet = FWidget->styleSheet();
            FWidget->setStyleSheet(QString());
            FWidget->setStyleSheet(sheet);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *FWidget;
};

} // namespace

void ShowPasswordStars(QLineEdit *edit)
{
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    new RepolishOnPaletteChange(edit);
}

// --- TPanel -------------------------------------------------------------------

TPanel::TPanel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void TPanel::SetColor(const QColor &color)
{
    FColor = color;
    if (color.isValid()) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, color);
        setPalette(palette);
        setAutoFillBackground(true);
    } else {
        setAutoFillBackground(false);
    }
}

void TPanel::SetColor(ColorScheme::Role role)
{
    SchemeFill::attach(this, role);
    FColor = palette().color(QPalette::Window);
    setAutoFillBackground(true);
}

void TPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    emit Resized();
}

// --- TScrollBox -----------------------------------------------------------------

TScrollBox::TScrollBox(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The content is as wide as the view and as tall as its layout needs,
    // at least the view's height.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FContent = new TPanel;
    setWidget(FContent);
}

void TScrollBox::FitContent()
{
    // A box layout short of room squeezes its items and moves the lower
    // ones up, so the height comes first.
    const int needed = FContent->minimumSizeHint().height();
    FContent->resize(FContent->width(), qMax(viewport()->height(), needed));
    if (QLayout *layout = FContent->layout())
        layout->activate();
}

// --- TLabeledEdit -----------------------------------------------------------------

TLabeledEdit::TLabeledEdit(QWidget *parent, TLabelPosition position, int spacing)
    : QLineEdit(parent), FPosition(position), FSpacing(spacing)
{
    FLabel = new QLabel(parent);
    FLabel->setTextFormat(Qt::PlainText);
    FLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FLabel->setBuddy(this);
    placeLabel();
    // Every change reports textChanged; the user's own report textEdited
    // first, so limitTyped still sees the length from before the edit. The
    // length is read from the edit: a report may carry an older text.
    connect(this, &QLineEdit::textChanged, this, [this] { FLength = text().size(); });
    connect(this, &QLineEdit::textEdited, this, &TLabeledEdit::limitTyped);
}

void TLabeledEdit::SetTypingLimit(int Length)
{
    FTypingLimit = qMax(0, Length);
}

void TLabeledEdit::limitTyped()
{
    // The user may shorten a longer text the program set, never lengthen it.
    const QString typed = text();
    const qsizetype allowed = qMax<qsizetype>(FTypingLimit, FLength);
    if (FTypingLimit <= 0 || typed.size() <= allowed)
        return;
    // Drop what was just typed or pasted past the limit: the characters
    // before the cursor.
    const qsizetype excess = typed.size() - allowed;
    const qsizetype at = qMax<qsizetype>(0, cursorPosition() - excess);
    setText(QString(typed).remove(at, excess));
    setCursorPosition(int(at));
}

TLabeledEdit::~TLabeledEdit()
{
    delete FLabel.data();
}

void TLabeledEdit::SetLabelText(const QString &text)
{
    FLabel->setText(text);
    placeLabel();
}

void TLabeledEdit::SetLabelWidth(int Width)
{
    FLabelWidth = qMax(0, Width);
    placeLabel();
}

void TLabeledEdit::SetNumbersOnly(bool on)
{
    setValidator(on ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this)
                    : nullptr);
}

void TLabeledEdit::setVisible(bool visible)
{
    QLineEdit::setVisible(visible);
    if (FLabel)
        FLabel->setVisible(visible);
}

void TLabeledEdit::moveEvent(QMoveEvent *event)
{
    QLineEdit::moveEvent(event);
    placeLabel();
}

void TLabeledEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeLabel();
}

void TLabeledEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && FLabel)
        FLabel->setEnabled(isEnabled());
    if (event->type() == QEvent::FontChange)
        placeLabel();
}

void TLabeledEdit::placeLabel()
{
    if (!FLabel)
        return;
    FLabel->adjustSize();
    if (FLabelWidth > 0)
        FLabel->resize(FLabelWidth, FLabel->height());
    const QRect g = geometry();
    if (FPosition == lpLeft)
        FLabel->move(g.left() - FSpacing - FLabel->width(), g.top() + (g.height() - FLabel->height()) / 2);
    else
        FLabel->move(g.left(), g.top() - FSpacing - FLabel->height());
}
