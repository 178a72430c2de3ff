/*
 * Stacks a section title, a strip of channel counts and the output, input and PWM panels in a
 * frame that keeps itself as large as its parent. User signals from the strip and the panels are
 * relayed upward, while counts and state bits travel down into the panels. When a panel reports a
 * new height, the stack is placed again at once and the total height is reported to the holder.
 * SizeChange creates the two background images, so code that may run before it checks them for
 * null.
 */
#include "untIOTCtrl.h"

#include "session/ProgramTexts.h"
#include "protocol/ioframes.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int LabelWidth = 550;
constexpr int InitialPanelHeight = 41;   // no grid ever needs it, so the first layout reports
constexpr int WhiteTop = 59;
constexpr int WhiteLeft = 14;
// The white frame starts at 59 and is 75 lower than the area, which leaves 75 - 59 = 16 pixels
// free below it.
constexpr int WhiteHeightLess = 75;

QLabel *makeAreaLabel(QWidget *parent, int top, int pointSize, bool bold, const char *key)
{
    const QFont font = CardFont(pointSize, bold);
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFont(font);
    label->setText(LangText(QString::fromLatin1(key)));
    label->setGeometry(TKivo_IOTCtrl::LabelLeft, top, LabelWidth, QFontMetrics(font).height());
    return label;
}

void makeWhite(QWidget *w)
{
    SchemeFill::attach(w, ColorScheme::Role::Surface);
    w->setAutoFillBackground(true);
}

} // namespace

TKivo_IOTCtrl::TKivo_IOTCtrl(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);

    FIOT_Config = new TKivo_IOTCtrl_Config(this);
    makeWhite(FIOT_Config);
    FIOT_Config->setFixedHeight(ConfigHeight);
    connect(FIOT_Config, &TKivo_IOTCtrl_Config::OnConfigClick, this, &TKivo_IOTCtrl::OnConfigClick);

    IOT_Out = new TKivo_IOTCtrl_Out(this);
    makeWhite(IOT_Out);
    IOT_Out->setFixedHeight(InitialPanelHeight);
    connect(IOT_Out, &TKivo_IOTCtrl_Out::OnDynamicHeight, this, &TKivo_IOTCtrl::dynamicHeight);
    connect(IOT_Out, &TKivo_IOTCtrl_Out::OnOutClick, this, &TKivo_IOTCtrl::OnOutClick);
    connect(IOT_Out, &TKivo_IOTCtrl_Out::OnOutCtrlClick, this, &TKivo_IOTCtrl::OnOutCtrlClick);

    IOT_In = new TKivo_IOTCtrl_In(this);
    makeWhite(IOT_In);
    IOT_In->setFixedHeight(InitialPanelHeight);
    connect(IOT_In, &TKivo_IOTCtrl_In::OnDynamicHeight, this, &TKivo_IOTCtrl::dynamicHeight);

    IOT_PWM = new TKivo_IOTCtrl_PWM(this);
    makeWhite(IOT_PWM);
    IOT_PWM->setFixedHeight(InitialPanelHeight);
    connect(IOT_PWM, &TKivo_IOTCtrl_PWM::OnDynamicHeight, this, &TKivo_IOTCtrl::dynamicHeight);
    connect(IOT_PWM, &TKivo_IOTCtrl_PWM::OnPercentageMouseUp, this, &TKivo_IOTCtrl::OnPWMPercentageMouseUp);
    connect(IOT_PWM, &TKivo_IOTCtrl_PWM::OnFrequencyClick, this, &TKivo_IOTCtrl::OnPWMFrequencyClick);

    lbl_IOTCtrl_Name = makeAreaLabel(this, 10, 10, true, "lang_Lbl_DevIOCtrlSection");
    Lbl_IOTCtrl_Info = makeAreaLabel(this, 31, 9, false, "lang_Lbl_DevIOCtrlSectionInfo");
    lbl_IOTCtrl_Name->setObjectName(QStringLiteral("lbl_IOTCtrl_Name"));
    Lbl_IOTCtrl_Info->setObjectName(QStringLiteral("Lbl_IOTCtrl_Info"));
    FIOT_Config->setObjectName(QStringLiteral("FIOT_Config"));
    IOT_Out->setObjectName(QStringLiteral("IOT_Out"));
    IOT_In->setObjectName(QStringLiteral("IOT_In"));
    IOT_PWM->setObjectName(QStringLiteral("IOT_PWM"));

    // Runs after both labels have their place, because layOut derives its row gaps from their y
    // and height.
    layOut();
    watchParent();
    fillParent();
}

void TKivo_IOTCtrl::layOut()
{
    // The two titles, the counts strip, then the three panels with a gap
    // between them and room below the last; each as wide as the area less
    // its margins, as high as it says.
    auto *stack = new QVBoxLayout(this);
    // Without this the layout would impose its minimum size on the area, which has to follow the
    // holder's size instead.
    stack->setSizeConstraint(QLayout::SetNoConstraint);
    stack->setContentsMargins(0, 0, 0, LabelLeft);
    stack->setSpacing(0);
    const auto row = [stack](QWidget *widget, int side, int top) {
        auto *box = new QHBoxLayout;
        box->setContentsMargins(side, top, side, 0);
        box->addWidget(widget);
        stack->addLayout(box);
    };
    // Design positions become gaps between rows: with the first label at 10 and 16 high, the
    // second one, meant for 31, gets a gap of 31 - 10 - 16 = 5.
    row(lbl_IOTCtrl_Name, LabelLeft, lbl_IOTCtrl_Name->y());
    row(Lbl_IOTCtrl_Info, LabelLeft, Lbl_IOTCtrl_Info->y() - lbl_IOTCtrl_Name->y() - lbl_IOTCtrl_Name->height());
    row(FIOT_Config, Margin, ConfigTop - Lbl_IOTCtrl_Info->y() - Lbl_IOTCtrl_Info->height());
    row(IOT_Out, PanelLeft, 0);
    row(IOT_In, PanelLeft, Margin);
    row(IOT_PWM, PanelLeft, Margin);
    stack->addStretch(1);
    // The fixed height keeps the rows as computed, and the ignored width policy stops a long
    // caption from demanding width.
    for (QLabel *label : {lbl_IOTCtrl_Name, Lbl_IOTCtrl_Info}) {
        label->setFixedHeight(label->height());
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
}

// ---------------------------------------------------------------- filling the holder

void TKivo_IOTCtrl::watchParent()
{
    // The old holder has to lose the filter, or its events would still be sent here. The QPointer
    // is already null if that holder has been destroyed.
    if (FWatchedParent)
        FWatchedParent->removeEventFilter(this);
    FWatchedParent = parentWidget();
    if (FWatchedParent)
        FWatchedParent->installEventFilter(this);
}

void TKivo_IOTCtrl::fillParent()
{
    // The comparison skips a needless move when the area already fills the holder.
    if (QWidget *holder = parentWidget(); holder && geometry() != holder->rect())
        setGeometry(holder->rect());
}

bool TKivo_IOTCtrl::event(QEvent *event)
{
    // Qt sends ParentChange after the new parent is set, so parentWidget() is already the new
    // holder.
    if (event->type() == QEvent::ParentChange) {
        watchParent();
        fillParent();
    }
    return QFrame::event(event);
}

bool TKivo_IOTCtrl::eventFilter(QObject *watched, QEvent *event)
{
    // Only observed: the event goes on through the base class, so the holder still handles its own
    // resize.
    if (watched == FWatchedParent && event->type() == QEvent::Resize)
        fillParent();
    return QFrame::eventFilter(watched, event);
}

// The layout places the strip and the panels now; a hidden area gets no
// resize events, so the layout is told to run again.
void TKivo_IOTCtrl::applyLayout()
{
    QLayout *stack = layout();
    // Marks the cached sizes as stale first; activate() does nothing on a layout that counts as up
    // to date.
    stack->invalidate();
    stack->activate();
    // Until the holder takes the height reported, the area may be shorter
    // than the panels, and a box layout short of room squeezes them
    // together; they are placed at the height they need instead.
    const int needed = stack->minimumSize().height();
    if (height() < needed)
        stack->setGeometry(QRect(0, 0, width(), needed));
}

void TKivo_IOTCtrl::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (FImg_BackGreen)
        FImg_BackGreen->setGeometry(rect());
}

// ---------------------------------------------------------------- layout

void TKivo_IOTCtrl::dynamicHeight()
{
    applyLayout();
    // The PWM panel is last in the stack, so its bottom edge plus the margin is the whole height:
    // y 400 and height 150 report 400 + 150 + 25 = 575.
    emit OnDynamicHeightToPanel(this, IOT_PWM->y() + IOT_PWM->height() + LabelLeft);
}

void TKivo_IOTCtrl::SizeChange()
{
    // The holder may be resized by a handler that runs before ours.
    fillParent();
    applyLayout();

    if (!FImg_BackWhite) {
        FImg_BackWhite = new TKivoImage(this);
        FImg_BackWhite->setObjectName(QStringLiteral("FImg_BackWhite"));
        setFrameDrawer(FImg_BackWhite, ColorScheme::Role::Surface);
    }
    // Clamped at zero, since an area smaller than the margins would otherwise give a negative
    // size.
    FImg_BackWhite->setGeometry(WhiteLeft, WhiteTop, std::max(0, width() - 2 * WhiteLeft),
                                std::max(0, height() - WhiteHeightLess));
    FImg_BackWhite->lower();

    // The green background goes behind the white frame.
    if (!FImg_BackGreen) {
        FImg_BackGreen = new TKivoImage(this);
        FImg_BackGreen->setObjectName(QStringLiteral("FImg_BackGreen"));
        setFrameDrawer(FImg_BackGreen, ColorScheme::Role::Section);
    }
    FImg_BackGreen->setGeometry(rect());
    // lower() puts a widget at the very bottom, so the image lowered last lies behind the other.
    FImg_BackGreen->lower();
    drawBackground();
    FImg_BackGreen->lower();
    FImg_BackWhite->show();
    FImg_BackGreen->show();

    // The children follow the area's own layout because a panel counts its columns from its width.
    // A height that changes here comes back through dynamicHeight.
    FIOT_Config->SizeChange();
    IOT_Out->SizeChange();
    IOT_In->SizeChange();
    IOT_PWM->SizeChange();
}

void TKivo_IOTCtrl::setFrameDrawer(TKivoImage *image, ColorScheme::Role fill)
{
    // Colours looked up at each drawing, so a palette change shows.
    image->setCanvasDrawer([image, fill](QImage &canvas) {
        const ColorScheme scheme = ColorScheme::current();
        DrawFrame(canvas, image->width() - 1, image->height() - 1, scheme.color(fill),
                  scheme.color(ColorScheme::Role::SectionBorder));
    });
}

void TKivo_IOTCtrl::drawBackground()
{
    FImg_BackWhite->invalidateCanvas();
    FImg_BackGreen->invalidateCanvas();
}

void TKivo_IOTCtrl::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // The backgrounds are pictures drawn in the colours of their time.
    if (IsPaletteChange(event) && FImg_BackWhite && FImg_BackGreen)
        drawBackground();
}

// ---------------------------------------------------------------- counts and states

int TKivo_IOTCtrl::OutCount() const
{
    return IOT_Out->ItemsCount();
}

void TKivo_IOTCtrl::SetOutCount(int value)
{
    IOT_Out->SetItemsCount(value);
    // Read back from the panel instead of copied from value, because the panel turns a negative
    // count into 0.
    FIOT_Config->LblEdt_Out->setText(QString::number(IOT_Out->ItemsCount()));
}

int TKivo_IOTCtrl::InCount() const
{
    return IOT_In->ItemsCount();
}

void TKivo_IOTCtrl::SetInCount(int value)
{
    IOT_In->SetItemsCount(value);
    FIOT_Config->LblEdt_In->setText(QString::number(IOT_In->ItemsCount()));
}

int TKivo_IOTCtrl::PWMCount() const
{
    return IOT_PWM->ItemsCount();
}

void TKivo_IOTCtrl::SetPWMCount(int value)
{
    IOT_PWM->SetItemsCount(value);
    FIOT_Config->LblEdt_PWM->setText(QString::number(IOT_PWM->ItemsCount()));
}

void TKivo_IOTCtrl::SetOutState(QByteArrayView Bits)
{
    for (int i = 0; i < IOT_Out->ItemsCount(); ++i) {
        // Channel 10 takes bit 2 of byte 1; with a single byte given, channels 8 and up yield no
        // value and are left as they are.
        if (const auto state = BitSetState(Bits, i))
            IOT_Out->FGet(i)->SetState(*state);
    }
}

void TKivo_IOTCtrl::SetInState(QByteArrayView Bits)
{
    for (int i = 0; i < IOT_In->ItemsCount(); ++i) {
        if (const auto state = BitSetState(Bits, i))
            IOT_In->FGet(i)->SetState(*state);
    }
}

void TKivo_IOTCtrl::SetDialogs(Dialogs *dialogs)
{
    IOT_PWM->SetDialogs(dialogs);
}
