#include "widgets/LabeledEdit.h"

#include <QEvent>
#include <QRegularExpressionValidator>
#include <QResizeEvent>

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
    if (m_position == LabelPosition::Left)
        m_label->move(g.left() - m_spacing - m_label->width(), g.top() + (g.height() - m_label->height()) / 2);
    else
        m_label->move(g.left(), g.top() - m_spacing - m_label->height());
}
