#include "untIOTCtrlUnit.h"

#include "session/ProgramTexts.h"
#include "platform/Dialogs.h"
#include "protocol/untChangeFormat.h"
#include "widgets/untAccess.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaMethod>
#include <QMouseEvent>

#include <utility>

namespace {

constexpr int TitleLabelWidth = 550;

// A caption that, like a windowless label, never takes a click from the
// controls it overlaps.
QLabel *makeLabel(QWidget *parent, int left, int top, int width, int height, const QString &text)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setText(text);
    label->setGeometry(left, top, width, std::max(height, label->fontMetrics().height()));
    return label;
}

QLabel *makeTitleLabel(QWidget *parent, int left, int top, const QFont &font, const char *key)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFont(font);
    label->setText(LangText(QString::fromLatin1(key)));
    label->setGeometry(left, top, TitleLabelWidth, QFontMetrics(font).height());
    return label;
}

void makePanelFrame(QFrame *panel)
{
    panel->setFrameShape(QFrame::NoFrame);
    panel->setAutoFillBackground(true);
}

// Title band across the top of a panel; the image fills the panel.
void drawTitleBand(TKivoImage *image, QWidget *panel, int bandHeight)
{
    image->setGeometry(panel->rect());
    QImage &canvas = image->newCanvas();
    const ColorScheme scheme = ColorScheme::current();
    DrawFrame(canvas, panel->width() - 1, bandHeight - 1, scheme.color(ColorScheme::Role::Section),
              scheme.color(ColorScheme::Role::SectionBorder));
}

// "Output3: ON", as a screen reader says a channel.
QString ChannelStateText(const QString &channel, bool on)
{
    return SpokenCaption(channel) + QStringLiteral(": ") + SpokenCaption(LangText(on ? "lang_Hint_ON" : "lang_Hint_OFF"));
}

int rowsFor(int count, int columns)
{
    return count / columns + (count % columns != 0 ? 1 : 0);
}

// Removed children go later: the event that asked for the rebuild may still
// be running in one of them.
template <typename T>
void releaseItems(QObject *panel, QList<T *> &items)
{
    for (T *item : std::exchange(items, {})) {
        QObject::disconnect(item, nullptr, panel, nullptr);
        item->hide();
        item->deleteLater();
    }
}

} // namespace

int KivoTag(const QObject *Sender)
{
    if (!Sender)
        return -1;
    const QVariant tag = Sender->property("Tag");
    return tag.isValid() ? tag.toInt() : -1;
}

// ---------------------------------------------------------------- small controls

TKivoBitBtn::TKivoBitBtn(QWidget *parent) : QPushButton(parent)
{
}

void TKivoBitBtn::SetGlyph(const QPixmap &glyph)
{
    FGlyph = glyph;
    if (glyph.isNull()) {
        setIcon(QIcon());
        return;
    }
    setIconSize(glyph.deviceIndependentSize().toSize());
    setIcon(QIcon(glyph));
}

TKivoLabeledEdit::TKivoLabeledEdit(QWidget *parent) : QLineEdit(parent)
{
    FEditLabel = new QLabel(parent);
    FEditLabel->setTextFormat(Qt::PlainText);
    FEditLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FEditLabel->setBuddy(this);
}

TKivoLabeledEdit::~TKivoLabeledEdit()
{
    delete FEditLabel.data();
}

void TKivoLabeledEdit::SetBounds(int Left, int Top, int Width)
{
    setGeometry(Left, Top, Width, EditHeight);
    placeLabel();
}

void TKivoLabeledEdit::SetLabelWidth(int Width)
{
    if (FEditLabel)
        FEditLabel->resize(Width, FEditLabel->height());
    placeLabel();
}

void TKivoLabeledEdit::placeLabel()
{
    if (!FEditLabel)
        return;
    const int h = FEditLabel->fontMetrics().height();
    FEditLabel->setGeometry(x(), y() - LabelSpacing - h, FEditLabel->width(), h);
}

// ---------------------------------------------------------------- outputs

TKivo_IOTCtrl_Out_Unit::TKivo_IOTCtrl_Out_Unit(QWidget *parent) : TKivoBitBtn(parent)
{
}

void TKivo_IOTCtrl_Out_Unit::SetState(bool value)
{
    FState = value;
    SetGlyph(value ? FPic_Out_ON : FPic_Out_OFF);
    SetAccessibleTexts(this, ChannelStateText(text(), value));
}

TKivo_IOTCtrl_Out::TKivo_IOTCtrl_Out(QWidget *parent) : QFrame(parent)
{
    makePanelFrame(this);
    FImg_Title = new TKivoImage(this);
    FImg_Title->setGeometry(rect());
    FLbl_Title = makeTitleLabel(this, 13, 3, CardFont(10, false), "lang_Lbl_DevOutCtrl");
    FLbl_Ctrl = makeTitleLabel(this, 13, CtrlTop + 5, CardFont(10, false), "lang_Lbl_DevOutAllCtrl");
    FBtn_Ctrl_ON = makeCtrlButton(CtrlLeft + 85, "lang_Lbl_DevOutAllON", 1);
    FBtn_Ctrl_OFF = makeCtrlButton(CtrlLeft + CtrlWidth + 100, "lang_Lbl_DevOutAllOFF", 2);
    FBtn_Ctrl_NOT = makeCtrlButton(2 * CtrlWidth + CtrlLeft + 115, "lang_Lbl_DevOutAllNOT", 3);
    FImg_Title->setObjectName(QStringLiteral("FImg_Title"));
    FLbl_Title->setObjectName(QStringLiteral("FLbl_Title"));
    FLbl_Ctrl->setObjectName(QStringLiteral("FLbl_Ctrl"));
    FBtn_Ctrl_ON->setObjectName(QStringLiteral("FBtn_Ctrl_ON"));
    FBtn_Ctrl_OFF->setObjectName(QStringLiteral("FBtn_Ctrl_OFF"));
    FBtn_Ctrl_NOT->setObjectName(QStringLiteral("FBtn_Ctrl_NOT"));
}

TKivoBitBtn *TKivo_IOTCtrl_Out::makeCtrlButton(int left, const char *key, int tag)
{
    auto *btn = new TKivoBitBtn(this);
    btn->setGeometry(left, CtrlTop, CtrlWidth, CtrlHeight);
    btn->setText(LangText(QString::fromLatin1(key)));
    btn->SetTag(tag);
    SetAccessibleTexts(btn, btn->text(), SpokenCaption(LangText("lang_Lbl_DevOutAllCtrl")));
    connect(btn, &QPushButton::clicked, this, [this, btn] { emit OnOutCtrlClick(btn); });
    return btn;
}

void TKivo_IOTCtrl_Out::Init(const QPixmap &Pic_Out_ON, const QPixmap &Pic_Out_OFF, const QPixmap &Pic_Out_AllOn,
                             const QPixmap &Pic_Out_AllOFF, const QPixmap &Pic_Out_AllNot)
{
    FPic_Out_ON = Pic_Out_ON;
    FPic_Out_OFF = Pic_Out_OFF;
    FBtn_Ctrl_ON->SetGlyph(Pic_Out_AllOn);
    FBtn_Ctrl_OFF->SetGlyph(Pic_Out_AllOFF);
    FBtn_Ctrl_NOT->SetGlyph(Pic_Out_AllNot);
    // A second Init replaces the buttons instead of leaving the old ones behind.
    removeItems();
    createItems(InitCount);
}

void TKivo_IOTCtrl_Out::createItems(int n)
{
    FCount = n;
    FOutArr.reserve(n);
    const QString caption = LangText(QStringLiteral("lang_Hint_Output"));
    for (int i = 0; i < n; ++i) {
        auto *unit = new TKivo_IOTCtrl_Out_Unit(this);
        unit->setObjectName(QStringLiteral("OutUnit_%1").arg(i + 1));
        unit->SetTag(i);
        unit->FPic_Out_ON = FPic_Out_ON;
        unit->FPic_Out_OFF = FPic_Out_OFF;
        unit->setText(caption + QString::number(i + 1));
        connect(unit, &QPushButton::clicked, this, [this, unit] { emit OnOutClick(unit); });
        unit->resize(UnitWidth, UnitHeight);
        unit->SetState(false);
        unit->show();
        FOutArr.append(unit);
    }
}

void TKivo_IOTCtrl_Out::removeItems()
{
    releaseItems(this, FOutArr);
    FCount = 0;
}

void TKivo_IOTCtrl_Out::SetItemsCount(int value)
{
    removeItems();
    createItems(std::max(0, value));
    gridLayout();
}

void TKivo_IOTCtrl_Out::gridLayout()
{
    const int columns = (width() - 19) / (UnitWidth + Spacing);
    if (columns <= 0)
        return;
    const int rows = rowsFor(FCount, columns);
    const int needed = DotLineY + 1 + Spacing + Spacing / 2 + rows * (Spacing / 2 + UnitHeight);
    if (height() != needed) {
        resize(width(), needed);
        emit OnDynamicHeight(this);
    }
    // The height report may have rebuilt the grid; place what is there now.
    for (int i = 0; i < FOutArr.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        FOutArr.at(i)->move(LeftMargin + Spacing / 2 + column * (UnitWidth + Spacing / 2),
                            DotLineY + Spacing + row * (Spacing / 2 + UnitHeight));
    }
}

void TKivo_IOTCtrl_Out::drawTitle()
{
    drawTitleBand(FImg_Title, this, TitleHeight);
    DrawDotLine(FImg_Title, 5, DotLineY, width() - 10, DotLineY, ColorScheme::current().color(ColorScheme::Role::Separator));
    FImg_Title->lower();
}

void TKivo_IOTCtrl_Out::SizeChange()
{
    drawTitle();
    gridLayout();
    // A first layout may grow the panel past the separator it was drawn at.
    if (FImg_Title->canvas().size() != size())
        drawTitle();
}

void TKivo_IOTCtrl_Out::AllON()
{
    for (TKivo_IOTCtrl_Out_Unit *unit : std::as_const(FOutArr))
        unit->SetState(true);
}

void TKivo_IOTCtrl_Out::AllOFF()
{
    for (TKivo_IOTCtrl_Out_Unit *unit : std::as_const(FOutArr))
        unit->SetState(false);
}

TKivo_IOTCtrl_Out_Unit *TKivo_IOTCtrl_Out::FGet(int Index) const
{
    return (Index >= 0 && Index < FOutArr.size()) ? FOutArr.at(Index) : nullptr;
}

void TKivo_IOTCtrl_Out::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    FImg_Title->setGeometry(rect());
}

void TKivo_IOTCtrl_Out::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // The title picture holds the colours it was drawn in.
    if (IsPaletteChange(event) && !FImg_Title->canvas().isNull())
        drawTitle();
}

// ---------------------------------------------------------------- inputs

TKivo_IOTCtrl_In_Unit::TKivo_IOTCtrl_In_Unit(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    FImg_State = new TKivoImage(this);
    FImg_State->setGeometry((TKivo_IOTCtrl_In::UnitSize - PictureSize) / 2, 0, PictureSize, PictureSize);
    FLbl_Info = makeLabel(this, 13, PictureSize + 5, 40, 13, QString());
    FImg_State->setObjectName(QStringLiteral("FImg_State"));
    FLbl_Info->setObjectName(QStringLiteral("FLbl_Info"));
}

void TKivo_IOTCtrl_In_Unit::SetState(bool value)
{
    FState = value;
    FImg_State->setPicture(value ? FPic_In_ON : FPic_In_OFF);
    SetAccessibleTexts(this, ChannelStateText(FLbl_Info->text(), value));
}

void TKivo_IOTCtrl_In_Unit::SetName(const QString &Name)
{
    FLbl_Info->setText(Name + QStringLiteral("  "));
    FLbl_Info->adjustSize();
}

TKivo_IOTCtrl_In::TKivo_IOTCtrl_In(QWidget *parent) : QFrame(parent)
{
    makePanelFrame(this);
    FImg_Title = new TKivoImage(this);
    FImg_Title->setGeometry(rect());
    FLbl_Title = makeTitleLabel(this, 14, 3, CardFont(10, false), "lang_Lbl_DevInDisplay");
    FImg_Title->setObjectName(QStringLiteral("FImg_Title"));
    FLbl_Title->setObjectName(QStringLiteral("FLbl_Title"));
}

void TKivo_IOTCtrl_In::Init(const QPixmap &Pic_In_ON, const QPixmap &Pic_In_OFF)
{
    FPic_In_ON = Pic_In_ON;
    FPic_In_OFF = Pic_In_OFF;
    removeItems();
    createItems(InitCount);
}

void TKivo_IOTCtrl_In::createItems(int n)
{
    FCount = n;
    FInArr.reserve(n);
    const QString name = LangText(QStringLiteral("lang_Hint_Input"));
    for (int i = 0; i < n; ++i) {
        auto *unit = new TKivo_IOTCtrl_In_Unit(this);
        unit->setObjectName(QStringLiteral("InUnit_%1").arg(i + 1));
        unit->FPic_In_ON = FPic_In_ON;
        unit->FPic_In_OFF = FPic_In_OFF;
        unit->SetTag(i);
        unit->SetName(name + QString::number(i + 1));
        unit->resize(UnitSize, UnitSize);
        unit->SetState(false);
        unit->show();
        FInArr.append(unit);
    }
}

void TKivo_IOTCtrl_In::removeItems()
{
    releaseItems(this, FInArr);
    FCount = 0;
}

void TKivo_IOTCtrl_In::SetItemsCount(int value)
{
    removeItems();
    createItems(std::max(0, value));
    gridLayout();
}

void TKivo_IOTCtrl_In::gridLayout()
{
    // Columns are counted at a pitch of 80 but placed at 70: the grid keeps
    // a spare strip on the right.
    const int columns = (width() - Spacing) / (UnitSize + Spacing);
    if (columns <= 0)
        return;
    const int rows = rowsFor(FCount, columns);
    const int needed = TitleHeight + Spacing + rows * (Spacing / 2 + UnitSize);
    if (height() != needed) {
        resize(width(), needed);
        emit OnDynamicHeight(this);
    }
    for (int i = 0; i < FInArr.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        FInArr.at(i)->move(LeftMargin + Spacing / 2 + column * (UnitSize + Spacing / 2),
                           TitleHeight + Spacing / 2 + row * (UnitSize + Spacing / 2));
    }
}

void TKivo_IOTCtrl_In::drawTitle()
{
    drawTitleBand(FImg_Title, this, TitleHeight);
    FImg_Title->lower();
}

void TKivo_IOTCtrl_In::SizeChange()
{
    drawTitle();
    gridLayout();
    if (FImg_Title->canvas().size() != size())
        drawTitle();
}

TKivo_IOTCtrl_In_Unit *TKivo_IOTCtrl_In::FGet(int Index) const
{
    return (Index >= 0 && Index < FInArr.size()) ? FInArr.at(Index) : nullptr;
}

void TKivo_IOTCtrl_In::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    FImg_Title->setGeometry(rect());
}

void TKivo_IOTCtrl_In::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // The title picture holds the colours it was drawn in.
    if (IsPaletteChange(event) && !FImg_Title->canvas().isNull())
        drawTitle();
}

// ---------------------------------------------------------------- PWM

TMyTrackBar::TMyTrackBar(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
}

// The slider acts first, so a release reports the final position.
void TMyTrackBar::mousePressEvent(QMouseEvent *event)
{
    QSlider::mousePressEvent(event);
    const QPoint p = event->position().toPoint();
    emit OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
}

void TMyTrackBar::mouseReleaseEvent(QMouseEvent *event)
{
    QSlider::mouseReleaseEvent(event);
    const QPoint p = event->position().toPoint();
    emit OnMouseUp(this, event->button(), event->modifiers(), p.x(), p.y());
}

void TMyTrackBar::mouseMoveEvent(QMouseEvent *event)
{
    QSlider::mouseMoveEvent(event);
    const QPoint p = event->position().toPoint();
    emit OnMouseMove(this, event->modifiers(), p.x(), p.y());
}

const QStringList &TKivo_IOTCtrl_PWM_Unit::Presets()
{
    static const QStringList presets{
        QStringLiteral("14"),  QStringLiteral("25"),   QStringLiteral("50"),   QStringLiteral("100"),
        QStringLiteral("200"), QStringLiteral("400"),  QStringLiteral("800"),  QStringLiteral("1700"),
        QStringLiteral("3500"), QStringLiteral("7000"), QStringLiteral("14000")};
    return presets;
}

TKivo_IOTCtrl_PWM_Unit::TKivo_IOTCtrl_PWM_Unit(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);

    Ftrckbr_Percentage = new TMyTrackBar(this);
    Ftrckbr_Percentage->setGeometry(11, 32, 230, 33);
    Ftrckbr_Percentage->setRange(0, 100);
    Ftrckbr_Percentage->setTickInterval(10);
    Ftrckbr_Percentage->setTickPosition(QSlider::TicksBelow);
    Ftrckbr_Percentage->setValue(InitPosition);
    connect(Ftrckbr_Percentage, &TMyTrackBar::OnMouseUp, this,
            [this] { emit OnPercentageMouseUp(this, Ftrckbr_Percentage->value()); });
    connect(Ftrckbr_Percentage, &QSlider::valueChanged, this, &TKivo_IOTCtrl_PWM_Unit::showPercentage);

    Flbl_Name = makeLabel(this, 15, 13, 120, 13, QStringLiteral("PWM"));
    QFont bold = Flbl_Name->font();
    bold.setBold(true);
    Flbl_Name->setFont(bold);
    Flbl_Percentage = makeLabel(this, 147, 13, 120, 13, QString());

    Fcbb_Frequency = new QComboBox(this);
    Fcbb_Frequency->setEditable(true);
    Fcbb_Frequency->setInsertPolicy(QComboBox::NoInsert);
    Fcbb_Frequency->lineEdit()->setMaxLength(FrequencyMaxLength);
    Fcbb_Frequency->setGeometry(57, 76, 80, 21);
    Fcbb_Frequency->addItems(Presets());
    Fcbb_Frequency->setCurrentIndex(PresetIndex);

    Fbtn_Frequency = new TKivoBitBtn(this);
    Fbtn_Frequency->setGeometry(143, 74, 85, 25);
    Fbtn_Frequency->setText(LangText(QStringLiteral("lang_Btn_DevPWMFrequency")));
    connect(Fbtn_Frequency, &QPushButton::clicked, this, &TKivo_IOTCtrl_PWM_Unit::frequencyClick);

    // The caption reaches under the frequency box; the box stays on top.
    Flbl_Frequency = makeLabel(this, 15, 80, 120, 13, LangText(QStringLiteral("lang_Lbl_DevPWMFrequency")));
    Flbl_Frequency->lower();
    // Where the caption is wider in this font than the design allowed, the box
    // starts later and gives up width, so the caption stays readable and the
    // button keeps its place inside the strip.
    const int captionEnd = Flbl_Frequency->x() + Flbl_Frequency->fontMetrics().horizontalAdvance(Flbl_Frequency->text()) + 4;
    if (const int shift = captionEnd - Fcbb_Frequency->x(); shift > 0) {
        const QRect box = Fcbb_Frequency->geometry();
        const int minWidth = Fcbb_Frequency->fontMetrics().horizontalAdvance(QStringLiteral("14000")) + 28;
        const int width = std::max(minWidth, box.width() - shift);
        Fcbb_Frequency->setGeometry(box.x() + shift, box.y(), width, box.height());
        const int buttonShift = std::max(0, Fcbb_Frequency->geometry().right() + 6 - Fbtn_Frequency->x());
        Fbtn_Frequency->move(Fbtn_Frequency->x() + buttonShift, Fbtn_Frequency->y());
    }

    Ftrckbr_Percentage->setObjectName(QStringLiteral("Ftrckbr_Percentage"));
    Flbl_Name->setObjectName(QStringLiteral("Flbl_Name"));
    Flbl_Percentage->setObjectName(QStringLiteral("Flbl_Percentage"));
    Fcbb_Frequency->setObjectName(QStringLiteral("Fcbb_Frequency"));
    Fbtn_Frequency->setObjectName(QStringLiteral("Fbtn_Frequency"));
    Flbl_Frequency->setObjectName(QStringLiteral("Flbl_Frequency"));
    describeControls();
    showPercentage(Ftrckbr_Percentage->value());
}

// Each control names its channel: a screen reader reaches it alone.
void TKivo_IOTCtrl_PWM_Unit::describeControls()
{
    const QString channel = SpokenCaption(Flbl_Name->text());
    const QString frequency = SpokenCaption(Flbl_Frequency->text());
    SetAccessibleTexts(Ftrckbr_Percentage, channel + QLatin1Char(' ') + SpokenCaption(LangText("lang_Lbl_DevPWMPercentage")));
    SetAccessibleTexts(Fcbb_Frequency, channel + QLatin1Char(' ') + frequency);
    SetAccessibleTexts(Fbtn_Frequency, channel + QLatin1Char(' ') + Fbtn_Frequency->text(), frequency);
}

void TKivo_IOTCtrl_PWM_Unit::showPercentage(int position)
{
    Flbl_Percentage->setText(LangText(QStringLiteral("lang_Lbl_DevPWMPercentage")) + QString::number(position) +
                             QStringLiteral("%"));
}

void TKivo_IOTCtrl_PWM_Unit::SetFrequency(int value)
{
    FFrequency = value;
    Fcbb_Frequency->setEditText(QString::number(value));
}

void TKivo_IOTCtrl_PWM_Unit::SetPercentage(int value)
{
    FPercentage = value;
    // The slider keeps itself within 0 .. 100; the label follows its position.
    Ftrckbr_Percentage->setValue(value);
}

void TKivo_IOTCtrl_PWM_Unit::SetName(const QString &Name)
{
    Flbl_Name->setText(Name + QStringLiteral("  "));
    describeControls();
}

void TKivo_IOTCtrl_PWM_Unit::frequencyClick()
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&TKivo_IOTCtrl_PWM_Unit::OnFrequencyClick)))
        return;
    int frequency = 0;
    try {
        frequency = StrToInt32(Fcbb_Frequency->currentText());
    } catch (const EConvertError &e) {
        // No limit here: the receiver refuses values out of range.
        const QString text = QString::fromStdString(e.what());
        if (FDialogs)
            FDialogs->Message(this, text);
        else
            QMessageBox::critical(window(), QCoreApplication::applicationName(), text);
        return;
    }
    emit OnFrequencyClick(this, frequency);
}

TKivo_IOTCtrl_PWM::TKivo_IOTCtrl_PWM(QWidget *parent) : QFrame(parent)
{
    makePanelFrame(this);
    FImg_Title = new TKivoImage(this);
    FImg_Title->setGeometry(rect());
    FLbl_Title = makeTitleLabel(this, 14, 3, CardFont(10, false), "lang_Lbl_DevPWMCtrl");
    FImg_Title->setObjectName(QStringLiteral("FImg_Title"));
    FLbl_Title->setObjectName(QStringLiteral("FLbl_Title"));
    createItems(InitCount);
}

void TKivo_IOTCtrl_PWM::createItems(int n)
{
    FCount = n;
    FPWMArr.reserve(n);
    const QString name = LangText(QStringLiteral("lang_Hint_PWM"));
    for (int i = 0; i < n; ++i) {
        auto *unit = new TKivo_IOTCtrl_PWM_Unit(this);
        unit->setObjectName(QStringLiteral("PWMUnit_%1").arg(i + 1));
        unit->SetTag(i);
        unit->SetName(name + QString::number(i + 1));
        unit->resize(TKivo_IOTCtrl_PWM_Unit::UnitWidth, TKivo_IOTCtrl_PWM_Unit::UnitHeight);
        unit->SetDialogs(FDialogs);
        connect(unit, &TKivo_IOTCtrl_PWM_Unit::OnPercentageMouseUp, this, &TKivo_IOTCtrl_PWM::OnPercentageMouseUp);
        connect(unit, &TKivo_IOTCtrl_PWM_Unit::OnFrequencyClick, this, &TKivo_IOTCtrl_PWM::OnFrequencyClick);
        unit->show();
        FPWMArr.append(unit);
    }
}

void TKivo_IOTCtrl_PWM::removeItems()
{
    releaseItems(this, FPWMArr);
    FCount = 0;
}

void TKivo_IOTCtrl_PWM::SetItemsCount(int value)
{
    removeItems();
    createItems(std::max(0, value));
    gridLayout();
}

void TKivo_IOTCtrl_PWM::SetDialogs(Dialogs *dialogs)
{
    FDialogs = dialogs;
    for (TKivo_IOTCtrl_PWM_Unit *unit : std::as_const(FPWMArr))
        unit->SetDialogs(dialogs);
}

void TKivo_IOTCtrl_PWM::gridLayout()
{
    constexpr int w = TKivo_IOTCtrl_PWM_Unit::UnitWidth;
    constexpr int h = TKivo_IOTCtrl_PWM_Unit::UnitHeight;
    const int columns = (width() - Spacing) / (w + Spacing);
    if (columns <= 0)
        return;
    const int rows = rowsFor(FCount, columns);
    const int needed = TitleHeight + Spacing + rows * (Spacing / 2 + h);
    if (height() != needed) {
        resize(width(), needed);
        emit OnDynamicHeight(this);
    }
    for (int i = 0; i < FPWMArr.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        FPWMArr.at(i)->move(LeftMargin + Spacing / 2 + column * (w + Spacing / 2),
                            TitleHeight + Spacing / 2 + row * (h + Spacing / 2));
    }
}

void TKivo_IOTCtrl_PWM::drawTitle()
{
    drawTitleBand(FImg_Title, this, TitleHeight);
    FImg_Title->lower();
}

void TKivo_IOTCtrl_PWM::SizeChange()
{
    drawTitle();
    gridLayout();
    if (FImg_Title->canvas().size() != size())
        drawTitle();
}

TKivo_IOTCtrl_PWM_Unit *TKivo_IOTCtrl_PWM::FGet(int Index) const
{
    return (Index >= 0 && Index < FPWMArr.size()) ? FPWMArr.at(Index) : nullptr;
}

void TKivo_IOTCtrl_PWM::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    FImg_Title->setGeometry(rect());
}

void TKivo_IOTCtrl_PWM::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // The title picture holds the colours it was drawn in.
    if (IsPaletteChange(event) && !FImg_Title->canvas().isNull())
        drawTitle();
}

// ---------------------------------------------------------------- counts strip

TKivo_IOTCtrl_Config::TKivo_IOTCtrl_Config(QWidget *parent) : QFrame(parent)
{
    makePanelFrame(this);
    LblEdt_Out = makeEdit(32, "lang_Lbl_DevOutIOCount", QStringLiteral("4"));
    LblEdt_In = makeEdit(136, "lang_Lbl_DevInIOCount", QStringLiteral("4"));
    LblEdt_PWM = makeEdit(240, "lang_Lbl_DevPWMIOCount", QStringLiteral("2"));
    Btn_Config = new TKivoBitBtn(this);
    Btn_Config->setGeometry(350, 26, 120, 30);
    Btn_Config->setText(LangText(QStringLiteral("lang_Lbl_DevIOConfig")));
    connect(Btn_Config, &QPushButton::clicked, this, &TKivo_IOTCtrl_Config::configClick);
    LblEdt_Out->setObjectName(QStringLiteral("LblEdt_Out"));
    LblEdt_In->setObjectName(QStringLiteral("LblEdt_In"));
    LblEdt_PWM->setObjectName(QStringLiteral("LblEdt_PWM"));
    Btn_Config->setObjectName(QStringLiteral("Btn_Config"));
    SetAccessibleTexts(Btn_Config, Btn_Config->text());
}

TKivoLabeledEdit *TKivo_IOTCtrl_Config::makeEdit(int left, const char *key, const QString &text)
{
    auto *edit = new TKivoLabeledEdit(this);
    edit->EditLabel()->setText(LangText(QString::fromLatin1(key)));
    edit->SetBounds(left, EditTop, EditWidth);
    // Wider where this font needs it, short of the next edit's label.
    const int textWidth = edit->EditLabel()->fontMetrics().horizontalAdvance(edit->EditLabel()->text().trimmed()) + 2;
    edit->SetLabelWidth(qBound(LabelWidth, textWidth, LabelMaxWidth));
    edit->setText(text);
    SetAccessibleTexts(edit, SpokenCaption(edit->EditLabel()->text()));
    return edit;
}

void TKivo_IOTCtrl_Config::configClick()
{
    int inCount = 0;
    int outCount = 0;
    int pwmCount = 0;
    try {
        inCount = StrToInt32(LblEdt_In->text());
        outCount = StrToInt32(LblEdt_Out->text());
        pwmCount = StrToInt32(LblEdt_PWM->text());
    } catch (const EConvertError &) {
        return;   // not a number: no request and no message
    }
    emit OnConfigClick(this, inCount, outCount, pwmCount);
}
