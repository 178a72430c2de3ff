#include "IoControlArea.h"

#include "session/ProgramTexts.h"
#include "protocol/ioframes.h"
#include "widgets/CanvasWidget.h"
#include "widgets/Controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int LabelWidth = 550;
constexpr int InitialPanelHeight = 41;   // no grid ever needs it, so the first layout reports
constexpr int WhiteTop = 59;
constexpr int WhiteLeft = 14;
constexpr int WhiteHeightLess = 75;

QLabel *makeAreaLabel(QWidget *parent, int top, int pointSize, bool bold, const char *key)
{
    const QFont font = cardFont(pointSize, bold);
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFont(font);
    label->setText(langText(QString::fromLatin1(key)));
    label->setGeometry(IoControlArea::LabelLeft, top, LabelWidth, QFontMetrics(font).height());
    return label;
}

void makeWhite(QWidget *w)
{
    SchemeFill::attach(w, ColorScheme::Role::Surface);
    w->setAutoFillBackground(true);
}

} // namespace

IoControlArea::IoControlArea(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);

    m_iotConfig = new IoCountsPanel(this);
    makeWhite(m_iotConfig);
    m_iotConfig->setFixedHeight(ConfigHeight);
    connect(m_iotConfig, &IoCountsPanel::countsApplied, this, &IoControlArea::countsApplied);

    m_outputPanel = new OutputPanel(this);
    makeWhite(m_outputPanel);
    m_outputPanel->setFixedHeight(InitialPanelHeight);
    connect(m_outputPanel, &OutputPanel::heightChanged, this, &IoControlArea::dynamicHeight);
    connect(m_outputPanel, &OutputPanel::outputToggled, this, &IoControlArea::outputToggled);
    connect(m_outputPanel, &OutputPanel::allOutputsRequested, this, &IoControlArea::allOutputsRequested);

    m_inputPanel = new InputPanel(this);
    makeWhite(m_inputPanel);
    m_inputPanel->setFixedHeight(InitialPanelHeight);
    connect(m_inputPanel, &InputPanel::heightChanged, this, &IoControlArea::dynamicHeight);

    m_pwmPanel = new PwmPanel(this);
    makeWhite(m_pwmPanel);
    m_pwmPanel->setFixedHeight(InitialPanelHeight);
    connect(m_pwmPanel, &PwmPanel::heightChanged, this, &IoControlArea::dynamicHeight);
    connect(m_pwmPanel, &PwmPanel::dutyChosen, this, &IoControlArea::pwmDutyChosen);
    connect(m_pwmPanel, &PwmPanel::frequencyChosen, this, &IoControlArea::pwmFrequencyChosen);
    connect(m_pwmPanel, &PwmPanel::frequencyRejected, this, &IoControlArea::pwmFrequencyRejected);

    m_titleLabel = makeAreaLabel(this, 10, 10, true, "lang_Lbl_DevIOCtrlSection");
    m_infoLabel = makeAreaLabel(this, 31, 9, false, "lang_Lbl_DevIOCtrlSectionInfo");
    m_titleLabel->setObjectName(QStringLiteral("lbl_IOTCtrl_Name"));
    m_infoLabel->setObjectName(QStringLiteral("Lbl_IOTCtrl_Info"));
    m_iotConfig->setObjectName(QStringLiteral("FIOT_Config"));
    m_outputPanel->setObjectName(QStringLiteral("IOT_Out"));
    m_inputPanel->setObjectName(QStringLiteral("IOT_In"));
    m_pwmPanel->setObjectName(QStringLiteral("IOT_PWM"));

    layOut();
    watchParent();
    fillParent();
}

void IoControlArea::layOut()
{
    // The two titles, the counts strip, then the three panels with a gap
    // between them and room below the last; each as wide as the area less
    // its margins, as high as it says.
    auto *stack = new QVBoxLayout(this);
    stack->setSizeConstraint(QLayout::SetNoConstraint);
    stack->setContentsMargins(0, 0, 0, LabelLeft);
    stack->setSpacing(0);
    const auto row = [stack](QWidget *widget, int side, int top) {
        auto *box = new QHBoxLayout;
        box->setContentsMargins(side, top, side, 0);
        box->addWidget(widget);
        stack->addLayout(box);
    };
    row(m_titleLabel, LabelLeft, m_titleLabel->y());
    row(m_infoLabel, LabelLeft, m_infoLabel->y() - m_titleLabel->y() - m_titleLabel->height());
    row(m_iotConfig, Margin, ConfigTop - m_infoLabel->y() - m_infoLabel->height());
    row(m_outputPanel, PanelLeft, 0);
    row(m_inputPanel, PanelLeft, Margin);
    row(m_pwmPanel, PanelLeft, Margin);
    stack->addStretch(1);
    for (QLabel *label : {m_titleLabel, m_infoLabel}) {
        label->setFixedHeight(label->height());
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
}

// ---------------------------------------------------------------- filling the holder

void IoControlArea::watchParent()
{
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    m_watchedParent = parentWidget();
    if (m_watchedParent)
        m_watchedParent->installEventFilter(this);
}

void IoControlArea::fillParent()
{
    if (QWidget *holder = parentWidget(); holder && geometry() != holder->rect())
        setGeometry(holder->rect());
}

bool IoControlArea::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange) {
        watchParent();
        fillParent();
    }
    return QFrame::event(event);
}

bool IoControlArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedParent && event->type() == QEvent::Resize)
        fillParent();
    return QFrame::eventFilter(watched, event);
}

// The layout places the strip and the panels now; a hidden area gets no
// resize events, so the layout is told to run again.
void IoControlArea::applyLayout()
{
    QLayout *stack = layout();
    stack->invalidate();
    stack->activate();
    // Until the holder takes the height reported, the area may be shorter
    // than the panels, and a box layout short of room squeezes them
    // together; they are placed at the height they need instead.
    const int needed = stack->minimumSize().height();
    if (height() < needed)
        stack->setGeometry(QRect(0, 0, width(), needed));
}

void IoControlArea::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (m_imgBackGreen)
        m_imgBackGreen->setGeometry(rect());
}

// ---------------------------------------------------------------- layout

void IoControlArea::dynamicHeight()
{
    applyLayout();
    emit neededHeightChanged(m_pwmPanel->y() + m_pwmPanel->height() + LabelLeft);
}

void IoControlArea::sizeChange()
{
    // The holder may be resized by a handler that runs before ours.
    fillParent();
    applyLayout();

    if (!m_imgBackWhite) {
        m_imgBackWhite = new CanvasWidget(this);
        m_imgBackWhite->setObjectName(QStringLiteral("FImg_BackWhite"));
        setFrameDrawer(m_imgBackWhite, ColorScheme::Role::Surface);
    }
    m_imgBackWhite->setGeometry(WhiteLeft, WhiteTop, std::max(0, width() - 2 * WhiteLeft),
                                std::max(0, height() - WhiteHeightLess));
    m_imgBackWhite->lower();

    // The green background goes behind the white frame.
    if (!m_imgBackGreen) {
        m_imgBackGreen = new CanvasWidget(this);
        m_imgBackGreen->setObjectName(QStringLiteral("FImg_BackGreen"));
        setFrameDrawer(m_imgBackGreen, ColorScheme::Role::Section);
    }
    m_imgBackGreen->setGeometry(rect());
    m_imgBackGreen->lower();
    drawBackground();
    m_imgBackGreen->lower();
    m_imgBackWhite->show();
    m_imgBackGreen->show();

    m_iotConfig->sizeChange();
    m_outputPanel->sizeChange();
    m_inputPanel->sizeChange();
    m_pwmPanel->sizeChange();
}

void IoControlArea::setFrameDrawer(CanvasWidget *image, ColorScheme::Role fill)
{
    // Colours looked up at each drawing, so a palette change shows.
    // Frames as large as the area: painted straight onto the window, so no
    // copy of their megabytes of pixels is kept.
    image->setPainterDrawer([image, fill](QPainter &painter) {
        const ColorScheme scheme = ColorScheme::current();
        drawSectionFrame(painter, image->width() - 1, image->height() - 1, scheme.color(fill),
                         scheme.color(ColorScheme::Role::SectionBorder));
    });
}

void IoControlArea::drawBackground()
{
    m_imgBackWhite->invalidateCanvas();
    m_imgBackGreen->invalidateCanvas();
}

void IoControlArea::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // The backgrounds are pictures drawn in the colours of their time.
    if (isPaletteChange(event) && m_imgBackWhite && m_imgBackGreen)
        drawBackground();
}

// ---------------------------------------------------------------- counts and states

int IoControlArea::outCount() const
{
    return m_outputPanel->itemsCount();
}

void IoControlArea::setOutCount(int value)
{
    m_outputPanel->setItemsCount(value);
    m_iotConfig->outputsEdit()->setText(QString::number(m_outputPanel->itemsCount()));
}

int IoControlArea::inCount() const
{
    return m_inputPanel->itemsCount();
}

void IoControlArea::setInCount(int value)
{
    m_inputPanel->setItemsCount(value);
    m_iotConfig->inputsEdit()->setText(QString::number(m_inputPanel->itemsCount()));
}

int IoControlArea::pwmCount() const
{
    return m_pwmPanel->itemsCount();
}

void IoControlArea::setPwmCount(int value)
{
    m_pwmPanel->setItemsCount(value);
    m_iotConfig->pwmEdit()->setText(QString::number(m_pwmPanel->itemsCount()));
}

void IoControlArea::setOutState(QByteArrayView bits)
{
    for (int i = 0; i < m_outputPanel->itemsCount(); ++i) {
        if (const auto state = bitSetState(bits, i))
            m_outputPanel->fGet(i)->setState(*state);
    }
}

void IoControlArea::setInState(QByteArrayView bits)
{
    for (int i = 0; i < m_inputPanel->itemsCount(); ++i) {
        if (const auto state = bitSetState(bits, i))
            m_inputPanel->fGet(i)->setState(*state);
    }
}

QList<QWidget *> IoControlArea::tabOrder() const
{
    return m_iotConfig->tabOrder() + m_outputPanel->tabOrder() + m_inputPanel->tabOrder() + m_pwmPanel->tabOrder();
}
