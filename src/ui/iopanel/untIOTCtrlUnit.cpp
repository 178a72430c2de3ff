/*
 * Builds the panels for output buttons, input lamps and PWM strips, along with the strip where the
 * channel counts are typed. TKivoIOPanel owns the shared work: it creates units through the
 * virtual CreateUnit, places them in a grid, works out the height that grid needs and signals a
 * change of it. Each derived panel supplies its units and relays their user signals. Output and
 * input panels have no units until Init hands them their pictures, while the PWM panel makes its
 * strips at once. The state setters only change what is shown; requests come from clicks and
 * slider releases.
 */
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
    // The given height is a minimum: a font with taller lines gets the room it needs, so the text
    // is not cut.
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
void drawTitleBand(QImage &canvas, QWidget *panel, int bandHeight)
{
    const ColorScheme scheme = ColorScheme::current();
    // The canvas covers the whole panel but only the band is painted. Width and height less 1 are
    // the last pixel's coordinates, so the border stays inside.
    DrawFrame(canvas, panel->width() - 1, bandHeight - 1, scheme.color(ColorScheme::Role::Section),
              scheme.color(ColorScheme::Role::SectionBorder));
}

// "Output3: ON", as a screen reader says a channel.
QString ChannelStateText(const QString &channel, bool on)
{
    return SpokenCaption(channel) + QStringLiteral(": ") + SpokenCaption(LangText(on ? "lang_Hint_ON" : "lang_Hint_OFF"));
}

// Removed children go later: the event that asked for the rebuild may still
// be running in one of them.
template <typename T>
void releaseItems(QObject *panel, QList<T *> &items)
{
    // The list is emptied before the loop starts, so code that runs during the removal no longer
    // finds the old units in it.
    for (T *item : std::exchange(items, {})) {
        // Cutting the links to the panel keeps a unit that waits for deletion from reporting
        // another click through it.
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
    // A missing property gives -1 as well, which cannot be mistaken for the first channel, whose
    // tag is 0.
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
    // A null picture clears the icon, so no earlier glyph stays on the button.
    if (glyph.isNull()) {
        setIcon(QIcon());
        return;
    }
    // The size is taken in logical pixels: a 64 pixel picture with a device pixel ratio of 2 is
    // shown 32 wide, not 64.
    setIconSize(glyph.deviceIndependentSize().toSize());
    setIcon(QIcon(glyph));
}

// ---------------------------------------------------------------- panel base

TKivoIOPanel::TKivoIOPanel(QWidget *parent, const GridShape &shape, int titleLeft, const char *titleKey)
    : QFrame(parent), FShape(shape)
{
    // No units are made here: CreateUnit is virtual and the derived part does not exist yet. A
    // derived class calls CreateItems itself, once whatever its units need is in place.
    makePanelFrame(this);
    FImg_Title = new TKivoImage(this);
    FImg_Title->setGeometry(rect());
    FLbl_Title = makeTitleLabel(this, titleLeft, 3, CardFont(10, false), titleKey);
    FImg_Title->setObjectName(QStringLiteral("FImg_Title"));
    // The drawer calls the virtual PaintTitle each time it runs, so a derived panel can add to the
    // band without a drawer of its own.
    FImg_Title->setCanvasDrawer([this](QImage &canvas) { PaintTitle(canvas); });
    FLbl_Title->setObjectName(QStringLiteral("FLbl_Title"));
}

QWidget *TKivoIOPanel::Unit(int Index) const
{
    // An index outside the list gives null, and the FGet methods of the panels pass that null on
    // to their callers.
    return (Index >= 0 && Index < FUnits.size()) ? FUnits.at(Index) : nullptr;
}

void TKivoIOPanel::CreateItems(int Count)
{
    // The units are rebuilt from nothing, not topped up. They are not placed here: until
    // GridLayout runs, they have a size but no cell in the grid.
    RemoveItems();
    FUnits.reserve(Count);
    for (int i = 0; i < Count; ++i) {
        QWidget *unit = CreateUnit(i);
        unit->setFixedSize(FShape.Unit);
        // Qt does not show a child added to a parent that is already visible, so a rebuild on a
        // visible panel needs this call.
        unit->show();
        FUnits.append(unit);
    }
}

void TKivoIOPanel::RemoveItems()
{
    // The grid goes with its units; the next layout makes a new one.
    delete FGrid;
    FGrid = nullptr;
    releaseItems(this, FUnits);
}

void TKivoIOPanel::SetItemsCount(int value)
{
    // Even an unchanged count makes new units, so output and input states fall back to off and PWM
    // strips to their start values. A caller sets the states after the count.
    CreateItems(std::max(0, value));
    GridLayout();
}

void TKivoIOPanel::GridLayout()
{
    constexpr int gap = Spacing / 2;
    const QSize unit = FShape.Unit;
    // The reserve is taken off the width first, then whole units with full spacing are counted. A
    // reserve of 20 and a pitch of 80 fit (340 - 20) / 80 = 4 columns into 340 pixels, but only 3
    // into 339.
    const int columns = (width() - FShape.WidthReserve) / (unit.width() + Spacing);
    // A panel that is still too narrow for one unit is left alone; this also keeps the divisions
    // by columns below from dividing by zero.
    if (columns <= 0)
        return;
    const int count = int(FUnits.size());
    // Rounded up: 7 units in 3 columns give 2 full rows and 1 more, while 6 units give exactly 2.
    const int rows = count / columns + (count % columns != 0 ? 1 : 0);
    // There is one gap fewer than there are rows, hence the single gap taken off. With a unit
    // height of 60 and a gap of 10, 3 rows take 3 * 70 - 10 = 200 between top and bottom room.
    const int needed = FShape.Top + rows * (unit.height() + gap) - gap + FShape.Bottom;
    // Only a real change is reported. The receiver lays the whole area out again, so a report on
    // every call would repeat that work for nothing.
    if (height() != needed) {
        // Fixed, so that a layout holding the panel keeps this height.
        setFixedHeight(needed);
        emit OnDynamicHeight(this);
    }
    // The height report may have rebuilt the units; lay out what is there
    // now. A stretching last row and column keep the units at the top left
    // whatever room the panel gives.
    delete FGrid;
    // A widget holds one layout at a time, so the old grid goes first. A fresh one also forgets
    // the rows, columns and stretches of an earlier arrangement, which a reused QGridLayout would
    // keep.
    FGrid = new QGridLayout(this);
    FGrid->setSizeConstraint(QLayout::SetNoConstraint);
    FGrid->setContentsMargins(LeftMargin + gap, FShape.Top, 0, 0);
    FGrid->setSpacing(gap);
    // Units fill row by row: with 3 columns, index 7 lands in row 7 / 3 = 2 and column 7 % 3 = 1.
    for (int i = 0; i < FUnits.size(); ++i)
        FGrid->addWidget(FUnits.at(i), i / columns, i % columns);
    // This row lies past the last unit in both cases: 7 units in 3 columns use rows 0 to 2 and 6
    // units use rows 0 and 1, and both give row 3 the stretch.
    const int usedRows = int(FUnits.size()) / columns + 1;
    FGrid->setColumnStretch(columns, 1);
    FGrid->setRowStretch(usedRows, 1);
    // Places the units now instead of on a later pass of the event loop, so their positions are
    // right when this method returns.
    FGrid->activate();
}

void TKivoIOPanel::DrawTitle()
{
    FImg_Title->setGeometry(rect());
    FImg_Title->invalidateCanvas();
    // The picture covers the whole panel, so it has to lie behind the title, the units and the
    // other controls.
    FImg_Title->lower();
}

void TKivoIOPanel::PaintTitle(QImage &canvas)
{
    drawTitleBand(canvas, this, TitleHeight);
}

void TKivoIOPanel::SizeChange()
{
    GridLayout();
    // At the size the layout gave; a hidden panel has no resize event yet.
    DrawTitle();
}

void TKivoIOPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    FImg_Title->setGeometry(rect());
}

void TKivoIOPanel::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // The title picture holds the colours it was drawn in.
    if (IsPaletteChange(event))
        FImg_Title->invalidateCanvas();
}

// ---------------------------------------------------------------- outputs

TKivo_IOTCtrl_Out_Unit::TKivo_IOTCtrl_Out_Unit(QWidget *parent) : TKivoBitBtn(parent)
{
}

void TKivo_IOTCtrl_Out_Unit::SetState(bool value)
{
    FState = value;
    // The pictures and the caption must be set before the first call, because the glyph and the
    // spoken text are both taken from them.
    SetGlyph(value ? FPic_Out_ON : FPic_Out_OFF);
    SetAccessibleTexts(this, ChannelStateText(text(), value));
}

TKivo_IOTCtrl_Out::TKivo_IOTCtrl_Out(QWidget *parent)
    : TKivoIOPanel(parent, {QSize(UnitWidth, UnitHeight), Spacing - 1, DotLineY + Spacing, Spacing + 1}, 13,
                   "lang_Lbl_DevOutCtrl")
{
    // Units are missing on purpose: they copy the on and off pictures, which arrive with Init.
    FLbl_Ctrl = makeTitleLabel(this, 13, CtrlTop + 5, CardFont(10, false), "lang_Lbl_DevOutAllCtrl");
    // The three offsets keep 15 pixels between the buttons: 85, then one button width + 100, then
    // two widths + 115. Tags 1, 2 and 3 stand for all on, all off and invert.
    FBtn_Ctrl_ON = makeCtrlButton(CtrlLeft + 85, "lang_Lbl_DevOutAllON", 1);
    FBtn_Ctrl_OFF = makeCtrlButton(CtrlLeft + CtrlWidth + 100, "lang_Lbl_DevOutAllOFF", 2);
    FBtn_Ctrl_NOT = makeCtrlButton(2 * CtrlWidth + CtrlLeft + 115, "lang_Lbl_DevOutAllNOT", 3);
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
    // The button itself goes out as the sender, so one signal serves all three and the receiver
    // tells them apart by the tag.
    connect(btn, &QPushButton::clicked, this, [this, btn] { emit OnOutCtrlClick(btn); });
    return btn;
}

void TKivo_IOTCtrl_Out::Init(const QPixmap &Pic_Out_ON, const QPixmap &Pic_Out_OFF, const QPixmap &Pic_Out_AllOn,
                             const QPixmap &Pic_Out_AllOFF, const QPixmap &Pic_Out_AllNot)
{
    // Stored before CreateItems runs, because CreateUnit copies both pictures into each new
    // button.
    FPic_Out_ON = Pic_Out_ON;
    FPic_Out_OFF = Pic_Out_OFF;
    FBtn_Ctrl_ON->SetGlyph(Pic_Out_AllOn);
    FBtn_Ctrl_OFF->SetGlyph(Pic_Out_AllOFF);
    FBtn_Ctrl_NOT->SetGlyph(Pic_Out_AllNot);
    // A second Init replaces the buttons instead of leaving the old ones behind.
    CreateItems(InitCount);
}

QWidget *TKivo_IOTCtrl_Out::CreateUnit(int Index)
{
    auto *unit = new TKivo_IOTCtrl_Out_Unit(this);
    unit->setObjectName(QStringLiteral("OutUnit_%1").arg(Index + 1));
    // The tag counts from 0, while the caption and the object name count from 1: the button with
    // tag 2 is number 3.
    unit->SetTag(Index);
    unit->FPic_Out_ON = FPic_Out_ON;
    unit->FPic_Out_OFF = FPic_Out_OFF;
    unit->setText(LangText(QStringLiteral("lang_Hint_Output")) + QString::number(Index + 1));
    connect(unit, &QPushButton::clicked, this, [this, unit] { emit OnOutClick(unit); });
    // Comes last, since it reads the pictures and the caption set above. It runs after the
    // connect, yet a state change is no click and reports nothing.
    unit->SetState(false);
    return unit;
}

void TKivo_IOTCtrl_Out::PaintTitle(QImage &canvas)
{
    // The base paints the band first; the dotted line is then added on the same canvas, between
    // the unit for all outputs and the single ones.
    TKivoIOPanel::PaintTitle(canvas);
    DrawDotLine(canvas, 5, DotLineY, width() - 10, DotLineY, ColorScheme::current().color(ColorScheme::Role::Separator));
}

void TKivo_IOTCtrl_Out::AllON()
{
    // Changes the pictures only; no click is signalled, so nothing is requested by this call.
    for (int i = 0; i < ItemsCount(); ++i)
        FGet(i)->SetState(true);
}

void TKivo_IOTCtrl_Out::AllOFF()
{
    for (int i = 0; i < ItemsCount(); ++i)
        FGet(i)->SetState(false);
}

TKivo_IOTCtrl_Out_Unit *TKivo_IOTCtrl_Out::FGet(int Index) const
{
    // The cast holds because CreateUnit makes only this type, and a null from Unit stays null.
    return static_cast<TKivo_IOTCtrl_Out_Unit *>(Unit(Index));
}

// ---------------------------------------------------------------- inputs

TKivo_IOTCtrl_In_Unit::TKivo_IOTCtrl_In_Unit(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    FImg_State = new TKivoImage(this);
    // Centred across the unit: the width the picture leaves over is split evenly, and the caption
    // goes 5 pixels below the picture.
    FImg_State->setGeometry((TKivo_IOTCtrl_In::UnitSize - PictureSize) / 2, 0, PictureSize, PictureSize);
    FLbl_Info = makeLabel(this, 13, PictureSize + 5, 40, 13, QString());
    FImg_State->setObjectName(QStringLiteral("FImg_State"));
    FLbl_Info->setObjectName(QStringLiteral("FLbl_Info"));
}

void TKivo_IOTCtrl_In_Unit::SetState(bool value)
{
    FState = value;
    FImg_State->setPicture(value ? FPic_In_ON : FPic_In_OFF);
    // The channel name is read from the caption, so SetName has to come before the SetState that
    // is to speak it.
    SetAccessibleTexts(this, ChannelStateText(FLbl_Info->text(), value));
}

void TKivo_IOTCtrl_In_Unit::SetName(const QString &Name)
{
    FLbl_Info->setText(Name + QStringLiteral("  "));
    // The label was made at a fixed width with no text; it has to grow to the real name or a long
    // one would be cut.
    FLbl_Info->adjustSize();
}

TKivo_IOTCtrl_In::TKivo_IOTCtrl_In(QWidget *parent)
    : TKivoIOPanel(parent, {QSize(UnitSize, UnitSize), Spacing, TitleHeight + Spacing / 2, Spacing}, 14,
                   "lang_Lbl_DevInDisplay")
{
    // Columns are counted at a pitch of 80 but placed at 70: the grid keeps
    // a spare strip on the right.
    chk_WatchInputs = new QCheckBox(this);
    chk_WatchInputs->setObjectName(QStringLiteral("chk_WatchInputs"));
    chk_WatchInputs->setText(LangText(QStringLiteral("lang_Chk_WatchInputs")));
    chk_WatchInputs->setFont(CardFont(9, false));
    // Off and unusable until a device is connected.
    chk_WatchInputs->setEnabled(false);
    SetAccessibleTexts(chk_WatchInputs, SpokenCaption(chk_WatchInputs->text()));
    placeWatchBox();
}

void TKivo_IOTCtrl_In::resizeEvent(QResizeEvent *event)
{
    TKivoIOPanel::resizeEvent(event);
    // The box is tied to the right edge, so it has to be moved whenever the width changes.
    placeWatchBox();
}

// Inside the title band, right-aligned, above the title picture.
void TKivo_IOTCtrl_In::placeWatchBox()
{
    const QSize hint = chk_WatchInputs->sizeHint();
    // The height is capped to leave the band's border visible, then the box is centred: in a band
    // of 28, a box of 20 starts at 4. On a narrow panel the left edge stops at 0.
    const int height = std::min(hint.height(), TitleHeight - 2);
    chk_WatchInputs->setGeometry(std::max(0, width() - hint.width() - LeftMargin), (TitleHeight - height) / 2,
                                 hint.width(), height);
    chk_WatchInputs->raise();
}

void TKivo_IOTCtrl_In::Init(const QPixmap &Pic_In_ON, const QPixmap &Pic_In_OFF)
{
    // The pictures come first because CreateUnit copies them into each unit. Calling this again
    // replaces the units, and the new ones start in the off state.
    FPic_In_ON = Pic_In_ON;
    FPic_In_OFF = Pic_In_OFF;
    CreateItems(InitCount);
}

QWidget *TKivo_IOTCtrl_In::CreateUnit(int Index)
{
    auto *unit = new TKivo_IOTCtrl_In_Unit(this);
    unit->setObjectName(QStringLiteral("InUnit_%1").arg(Index + 1));
    unit->FPic_In_ON = FPic_In_ON;
    unit->FPic_In_OFF = FPic_In_OFF;
    unit->SetTag(Index);
    unit->SetName(LangText(QStringLiteral("lang_Hint_Input")) + QString::number(Index + 1));
    // Needs the pictures and the name already in place, since both the lamp and the spoken text
    // come from them.
    unit->SetState(false);
    return unit;
}

TKivo_IOTCtrl_In_Unit *TKivo_IOTCtrl_In::FGet(int Index) const
{
    return static_cast<TKivo_IOTCtrl_In_Unit *>(Unit(Index));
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
    // Built at the first call and kept for the rest of the program, so the returned reference
    // stays valid.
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
    // Set before the signals are connected, so the start value triggers no handler; the
    // constructor fills the percentage label itself at the end.
    Ftrckbr_Percentage->setValue(InitPosition);
    // Only the release of a mouse button reports a duty to the outside. Value changes, from the
    // user or from SetPercentage, just update the label, so showing a reported value does not send
    // it back as a request.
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
    // Text confirmed with Enter stays in the edit field and is not added to the preset list.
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
    // With a caption 60 wide, captionEnd is 15 + 60 + 4 = 79 and the box at 57 shifts by 22. Its
    // width drops from 80 to 58, so its right edge stays where it was.
    if (const int shift = captionEnd - Fcbb_Frequency->x(); shift > 0) {
        const QRect box = Fcbb_Frequency->geometry();
        const int minWidth = Fcbb_Frequency->fontMetrics().horizontalAdvance(QStringLiteral("14000")) + 28;
        const int width = std::max(minWidth, box.width() - shift);
        Fcbb_Frequency->setGeometry(box.x() + shift, box.y(), width, box.height());
        // The button moves only when the minimum width wins. A box at 79 that must be 70 wide ends
        // at pixel 148, so the button at 143 shifts by 148 + 6 - 143 = 11.
        const int buttonShift = std::max(0, Fcbb_Frequency->geometry().right() + 6 - Fbtn_Frequency->x());
        Fbtn_Frequency->move(Fbtn_Frequency->x() + buttonShift, Fbtn_Frequency->y());
    }

    Ftrckbr_Percentage->setObjectName(QStringLiteral("Ftrckbr_Percentage"));
    Flbl_Name->setObjectName(QStringLiteral("Flbl_Name"));
    Flbl_Percentage->setObjectName(QStringLiteral("Flbl_Percentage"));
    Fcbb_Frequency->setObjectName(QStringLiteral("Fcbb_Frequency"));
    Fbtn_Frequency->setObjectName(QStringLiteral("Fbtn_Frequency"));
    Flbl_Frequency->setObjectName(QStringLiteral("Flbl_Frequency"));
    // Has to follow the creation of the labels and the button, whose texts it reads.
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
    // Writes the edit field directly, so a frequency that is not among the presets can be shown
    // too.
    Fcbb_Frequency->setEditText(QString::number(value));
}

void TKivo_IOTCtrl_PWM_Unit::SetPercentage(int value)
{
    // Keeps the value as given; dragging the slider does not change this field, only the label.
    FPercentage = value;
    // The slider keeps itself within 0 .. 100; the label follows its position.
    Ftrckbr_Percentage->setValue(value);
}

void TKivo_IOTCtrl_PWM_Unit::SetName(const QString &Name)
{
    Flbl_Name->setText(Name + QStringLiteral("  "));
    // The spoken names contain the channel name, so they are built again with each new name.
    describeControls();
}

void TKivo_IOTCtrl_PWM_Unit::frequencyClick()
{
    // With nobody listening, a click does nothing, not even complain about the text. The panel's
    // relay counts as a connection, so a strip made by the panel passes this check.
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
        // Leaves after the message, so a text that is no number sends no request. The text stays
        // in the box for the user to correct.
        return;
    }
    emit OnFrequencyClick(this, frequency);
}

TKivo_IOTCtrl_PWM::TKivo_IOTCtrl_PWM(QWidget *parent)
    : TKivoIOPanel(parent,
                   {QSize(TKivo_IOTCtrl_PWM_Unit::UnitWidth, TKivo_IOTCtrl_PWM_Unit::UnitHeight), Spacing,
                    TitleHeight + Spacing / 2, Spacing},
                   14, "lang_Lbl_DevPWMCtrl")
{
    // Strips need no pictures, so they can be made here without an Init call.
    CreateItems(InitCount);
}

QWidget *TKivo_IOTCtrl_PWM::CreateUnit(int Index)
{
    auto *unit = new TKivo_IOTCtrl_PWM_Unit(this);
    unit->setObjectName(QStringLiteral("PWMUnit_%1").arg(Index + 1));
    unit->SetTag(Index);
    unit->SetName(LangText(QStringLiteral("lang_Hint_PWM")) + QString::number(Index + 1));
    // Hands on the dialogs known so far; strips made before SetDialogs was called get theirs from
    // that method.
    unit->SetDialogs(FDialogs);
    connect(unit, &TKivo_IOTCtrl_PWM_Unit::OnPercentageMouseUp, this, &TKivo_IOTCtrl_PWM::OnPercentageMouseUp);
    connect(unit, &TKivo_IOTCtrl_PWM_Unit::OnFrequencyClick, this, &TKivo_IOTCtrl_PWM::OnFrequencyClick);
    return unit;
}

void TKivo_IOTCtrl_PWM::SetDialogs(Dialogs *dialogs)
{
    // Remembered as well as passed on, because a later change of the count makes new strips that
    // take it from here.
    FDialogs = dialogs;
    for (int i = 0; i < ItemsCount(); ++i)
        FGet(i)->SetDialogs(dialogs);
}

TKivo_IOTCtrl_PWM_Unit *TKivo_IOTCtrl_PWM::FGet(int Index) const
{
    return static_cast<TKivo_IOTCtrl_PWM_Unit *>(Unit(Index));
}

// ---------------------------------------------------------------- counts strip

TKivo_IOTCtrl_Config::TKivo_IOTCtrl_Config(QWidget *parent) : QFrame(parent)
{
    makePanelFrame(this);
    // The edits start 104 pixels apart. Their texts are only start values; the area overwrites
    // them with the real counts when these are set.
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

TLabeledEdit *TKivo_IOTCtrl_Config::makeEdit(int left, const char *key, const QString &text)
{
    auto *edit = new TLabeledEdit(this, TLabeledEdit::lpAbove);
    edit->SetLabelText(LangText(QString::fromLatin1(key)));
    edit->setGeometry(left, EditTop, EditWidth, EditHeight);
    // Wider where this font needs it, short of the next edit's label.
    const int textWidth = edit->EditLabel()->fontMetrics().horizontalAdvance(edit->EditLabel()->text().trimmed()) + 2;
    // The caption's own width is used as long as it lies between the two limits: a shorter one
    // gets LabelWidth, a longer one stops at LabelMaxWidth.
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
        // All three texts are converted before anything is sent, so one bad field stops the whole
        // request. Ranges are not checked here: a negative number goes out as typed.
        inCount = StrToInt32(LblEdt_In->text());
        outCount = StrToInt32(LblEdt_Out->text());
        pwmCount = StrToInt32(LblEdt_PWM->text());
    } catch (const EConvertError &) {
        return;   // not a number: no request and no message
    }
    emit OnConfigClick(this, inCount, outCount, pwmCount);
}
