#include "Controls.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QLayout>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollBar>

void installFontSubstitutes()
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

QFont uiFont(const char *family, int pixelSize, bool bold, bool underline)
{
    QFont font(QString::fromUtf8(family));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

QFont uiPointFont(const char *family, int pointSize, bool bold)
{
    QFont font(QString::fromUtf8(family));
    font.setPointSize(pointSize);
    font.setBold(bold);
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

// --- FillPanel -------------------------------------------------------------------

FillPanel::FillPanel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void FillPanel::setColor(const QColor &color)
{
    m_color = color;
    if (color.isValid()) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, color);
        setPalette(palette);
        setAutoFillBackground(true);
    } else {
        setAutoFillBackground(false);
    }
}

void FillPanel::setColor(ColorScheme::Role role)
{
    SchemeFill::attach(this, role);
    m_color = palette().color(QPalette::Window);
    setAutoFillBackground(true);
}

void FillPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    emit resized();
}

// --- VerticalScrollBox -----------------------------------------------------------------

VerticalScrollBox::VerticalScrollBox(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The content is as wide as the view and as tall as its layout needs,
    // at least the view's height.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new FillPanel;
    setWidget(m_content);
    // A control that takes the focus is scrolled into view, also when the
    // focus comes from outside the box (Tab from the window's other
    // controls, a shortcut). A click leaves the view alone: the control is
    // in sight, and would move away under the mouse.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && m_content->isAncestorOf(now) && QApplication::mouseButtons() == Qt::NoButton)
            ensureWidgetVisible(now);
    });
}

void VerticalScrollBox::fitContent()
{
    // A box layout short of room squeezes its items and moves the lower
    // ones up, so the height comes first.
    const int needed = m_content->minimumSizeHint().height();
    m_content->resize(m_content->width(), qMax(viewport()->height(), needed));
    if (QLayout *layout = m_content->layout())
        layout->activate();
}

// --- LabeledEdit -----------------------------------------------------------------

LabeledEdit::LabeledEdit(QWidget *parent, LabelPosition position, int spacing)
    : QLineEdit(parent), m_position(position), m_spacing(spacing)
{
    m_label = new QLabel(parent);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setBuddy(this);
    placeLabel();
    // Every change reports textChanged; the user's own report textEdited
    // first, so limitTyped still sees the length from before the edit. The
    // length is read from the edit: a report may carry an older text.
    connect(this, &QLineEdit::textChanged, this, [this] { m_length = text().size(); });
    connect(this, &QLineEdit::textEdited, this, &LabeledEdit::limitTyped);
}

void LabeledEdit::setTypingLimit(int length)
{
    m_typingLimit = qMax(0, length);
}

void LabeledEdit::limitTyped()
{
    // The user may shorten a longer text the program set, never lengthen it.
    const QString typed = text();
    const qsizetype allowed = qMax<qsizetype>(m_typingLimit, m_length);
    if (m_typingLimit <= 0 || typed.size() <= allowed)
        return;
    // Drop what was just typed or pasted past the limit: the characters
    // before the cursor.
    const qsizetype excess = typed.size() - allowed;
    const qsizetype at = qMax<qsizetype>(0, cursorPosition() - excess);
    setText(QString(typed).remove(at, excess));
    setCursorPosition(int(at));
}

LabeledEdit::~LabeledEdit()
{
    delete m_label.data();
}

void LabeledEdit::setLabelText(const QString &text)
{
    m_label->setText(text);
    placeLabel();
}

void LabeledEdit::setLabelWidth(int width)
{
    m_labelWidth = qMax(0, width);
    placeLabel();
}

void LabeledEdit::setNumbersOnly(bool on)
{
    setValidator(on ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this)
                    : nullptr);
}

void LabeledEdit::setVisible(bool visible)
{
    QLineEdit::setVisible(visible);
    if (m_label)
        m_label->setVisible(visible);
}

void LabeledEdit::moveEvent(QMoveEvent *event)
{
    QLineEdit::moveEvent(event);
    placeLabel();
}

void LabeledEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeLabel();
}

void LabeledEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && m_label)
        m_label->setEnabled(isEnabled());
    if (event->type() == QEvent::FontChange)
        placeLabel();
}

void LabeledEdit::placeLabel()
{
    if (!m_label)
        return;
    m_label->adjustSize();
    if (m_labelWidth > 0)
        m_label->resize(m_labelWidth, m_label->height());
    const QRect g = geometry();
    if (m_position == lpLeft)
        m_label->move(g.left() - m_spacing - m_label->width(), g.top() + (g.height() - m_label->height()) / 2);
    else
        m_label->move(g.left(), g.top() - m_spacing - m_label->height());
}
