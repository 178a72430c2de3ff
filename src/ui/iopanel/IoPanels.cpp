/*
 * Runs the output, input and PWM panels and the strip for new channel counts. The common base asks
 * the derived panel's createUnit for one unit per channel, counts the columns from the panel's
 * width, takes the height the rows need and reports a changed height. User actions go up as
 * signals that carry the control concerned, and a unit's tag is its channel from 0; states and
 * values come down through setters that send no request back. Output and input units copy their
 * pictures when they are made, so init() has to store the pictures first, and sizeChange() then
 * places the units.
 */
#include "IoPanels.h"

#include "session/ProgramTexts.h"
#include "platform/Dialogs.h"
#include "protocol/Conversions.h"
#include "widgets/Accessibility.h"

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
    // The height asked for is only a minimum: with 13 given and a font 17 high the label becomes
    // 17 high, so the text is not cut off below.
    label->setGeometry(left, top, width, std::max(height, label->fontMetrics().height()));
    return label;
}

QLabel *makeTitleLabel(QWidget *parent, int left, int top, const QFont &font, const char *key)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFont(font);
    label->setText(langText(QString::fromLatin1(key)));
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
    drawSectionFrame(canvas, panel->width() - 1, bandHeight - 1, scheme.color(ColorScheme::Role::Section),
              scheme.color(ColorScheme::Role::SectionBorder));
}

// "Output3: ON", as a screen reader says a channel.
QString channelStateText(const QString &channel, bool on)
{
    return spokenCaption(channel) + QStringLiteral(": ") + spokenCaption(langText(on ? "lang_Hint_ON" : "lang_Hint_OFF"));
}

// Removed children go later: the event that asked for the rebuild may still
// be running in one of them.
template <typename T>
void releaseItems(QObject *panel, QList<T *> &items)
{
    // The exchange empties the panel's list before the first item is hidden, so code that runs
    // during the loop finds no units instead of ones about to be deleted.
    for (T *item : std::exchange(items, {})) {
        // This cuts only the connections that end in the panel, including lambdas that have the
        // panel as context. An old unit that lives on until its deletion can then no longer send a
        // request for a channel number that now belongs to a new unit.
        QObject::disconnect(item, nullptr, panel, nullptr);
        // deleteLater() waits for the event loop, so without this the old unit would stay visible
        // among the new ones until then.
        item->hide();
        item->deleteLater();
    }
}

} // namespace

// Returns -1 for a null sender and for an object without the property. Channel tags start at 0, so
// 0 could not stand for a missing one.
int panelTag(const QObject *sender)
{
    if (!sender)
        return -1;
    const QVariant tag = sender->property("Tag");
    return tag.isValid() ? tag.toInt() : -1;
}

// ---------------------------------------------------------------- small controls

GlyphButton::GlyphButton(QWidget *parent) : QPushButton(parent)
{
}

void GlyphButton::setGlyph(const QPixmap &glyph)
{
    m_glyph = glyph;
    // A null picture takes the icon away and leaves the icon size as it was, since the size of a
    // null pixmap would be of no use.
    if (glyph.isNull()) {
        setIcon(QIcon());
        return;
    }
    // The size is taken in logical pixels: a 64 x 64 pixmap with a device pixel ratio of 2 gives
    // an icon of 32 x 32, not one twice too large.
    setIconSize(glyph.deviceIndependentSize().toSize());
    setIcon(QIcon(glyph));
}

// ---------------------------------------------------------------- panel base

IoPanel::IoPanel(QWidget *parent, const GridShape &shape, int titleLeft, const char *titleKey)
    : QFrame(parent), m_shape(shape)
{
    // No units are made here, because a virtual call in a base constructor does not reach the
    // derived class. The derived panels call createItems themselves, from their constructor or
    // from init().
    makePanelFrame(this);
    m_imgTitle = new CanvasWidget(this);
    m_imgTitle->setGeometry(rect());
    m_lblTitle = makeTitleLabel(this, titleLeft, 3, cardFont(10, false), titleKey);
    m_imgTitle->setObjectName(QStringLiteral("FImg_Title"));
    // paintTitle is virtual and runs only when the canvas asks for its picture, so a derived
    // panel's version, such as the one with the dotted line, does the drawing.
    m_imgTitle->setCanvasDrawer([this](QImage &canvas) { paintTitle(canvas); });
    m_lblTitle->setObjectName(QStringLiteral("FLbl_Title"));
}

QWidget *IoPanel::unit(int index) const
{
    return (index >= 0 && index < m_units.size()) ? m_units.at(index) : nullptr;
}

void IoPanel::createItems(int count)
{
    // Old units go first, then the new ones are added in channel order, so position i in the list
    // is channel i. They have no place in a grid yet; that comes with the next gridLayout().
    removeItems();
    m_units.reserve(count);
    for (int i = 0; i < count; ++i) {
        QWidget *unit = createUnit(i);
        unit->setFixedSize(m_shape.unit);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        unit->show();
        m_units.append(unit);
    }
}

void IoPanel::removeItems()
{
    // The grid goes with its units; the next layout makes a new one.
    delete m_grid;
    // gridLayout() deletes m_grid again and may also return early, so the pointer must not be left
    // pointing at the deleted grid. Deleting a layout does not delete the widgets in it.
    m_grid = nullptr;
    releaseItems(this, m_units);
}

void IoPanel::setItemsCount(int value)
{
    // A negative count is taken as 0. The units are rebuilt even when the count stays the same, so
    // outputs and inputs are off again and the PWM strips are back at their starting values; the
    // caller has to set the states afterwards.
    createItems(std::max(0, value));
    gridLayout();
}

void IoPanel::gridLayout()
{
    constexpr int gap = Spacing / 2;
    const QSize unit = m_shape.unit;
    // For the inputs, with units of 60, a reserve of 20 and a panel width of 500, this is (500 -
    // 20) / 80 = 6 columns.
    const int columns = (width() - m_shape.widthReserve) / (unit.width() + Spacing);
    // A panel too narrow for one column keeps its height and its present grid, and the divisions
    // by columns below are not reached. New units then wait for a later call at a greater width.
    if (columns <= 0)
        return;
    const int count = int(m_units.size());
    // Rounds up: 7 units in 6 columns need 1 + 1 = 2 rows, and 12 units need exactly 2.
    const int rows = count / columns + (count % columns != 0 ? 1 : 0);
    // There is one gap fewer than there are rows, hence the subtraction. Two rows of inputs need
    // 36 + 2 * 70 - 10 + 20 = 186; with no units at all the result is 36 - 10 + 20 = 46.
    const int needed = m_shape.top + rows * (unit.height() + gap) - gap + m_shape.bottom;
    if (height() != needed) {
        // Fixed, so that a layout holding the panel keeps this height.
        setFixedHeight(needed);
        // Sent after the height is set, so a receiver that reads the height gets the new one. If
        // it calls sizeChange() at the same width and count, the height already fits and the
        // signal is not sent a second time.
        emit onDynamicHeight(this);
    }
    // The height report may have rebuilt the units; lay out what is there
    // now. A stretching last row and column keep the units at the top left
    // whatever room the panel gives.
    delete m_grid;
    // A widget can hold only one layout, so the previous one has to be deleted before this one is
    // installed.
    m_grid = new QGridLayout(this);
    // Without this the layout would press its own minimum size on the panel, which could then not
    // be made narrower than its present columns.
    m_grid->setSizeConstraint(QLayout::SetNoConstraint);
    m_grid->setContentsMargins(LeftMargin + gap, m_shape.top, 0, 0);
    m_grid->setSpacing(gap);
    for (int i = 0; i < m_units.size(); ++i)
        m_grid->addWidget(m_units.at(i), i / columns, i % columns);
    // The first row index that is certain to hold no unit: 7 units in 6 columns fill rows 0 and 1
    // and give 2, while 12 units fill the same rows and give 3.
    const int usedRows = int(m_units.size()) / columns + 1;
    m_grid->setColumnStretch(columns, 1);
    m_grid->setRowStretch(usedRows, 1);
    // Places the units at once instead of at the next layout event, so their geometry is valid
    // when this method returns.
    m_grid->activate();
}

void IoPanel::drawTitle()
{
    m_imgTitle->setGeometry(rect());
    m_imgTitle->invalidateCanvas();
    // The picture covers the whole panel, so it has to lie at the bottom of the stack, under the
    // title label and the units.
    m_imgTitle->lower();
}

void IoPanel::paintTitle(QImage &canvas)
{
    drawTitleBand(canvas, this, TitleHeight);
}

void IoPanel::sizeChange()
{
    gridLayout();
    // At the size the layout gave; a hidden panel has no resize event yet.
    drawTitle();
}

void IoPanel::resizeEvent(QResizeEvent *event)
{
    // Only the title picture follows a resize here. The columns are counted again by sizeChange()
    // or setItemsCount(); gridLayout() changes the height itself, so calling it from here would
    // make it enter itself again.
    QFrame::resizeEvent(event);
    m_imgTitle->setGeometry(rect());
}

void IoPanel::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // The title picture holds the colours it was drawn in.
    if (isPaletteChange(event))
        m_imgTitle->invalidateCanvas();
}

// ---------------------------------------------------------------- outputs

OutputButton::OutputButton(QWidget *parent) : GlyphButton(parent)
{
}

// Pictures and caption have to be set before this call, because it picks one of the pictures and
// builds the spoken text from the caption. A click does not lead here by itself: the panel only
// passes it on, and the button changes when its owner calls this.
void OutputButton::setState(bool value)
{
    m_state = value;
    setGlyph(value ? m_picOutOn : m_picOutOff);
    setAccessibleTexts(this, channelStateText(text(), value));
}

OutputPanel::OutputPanel(QWidget *parent)
    : IoPanel(parent, {QSize(UnitWidth, UnitHeight), Spacing - 1, DotLineY + Spacing, Spacing + 1}, 13,
                   "lang_Lbl_DevOutCtrl")
{
    m_lblCtrl = makeTitleLabel(this, 13, CtrlTop + 5, cardFont(10, false), "lang_Lbl_DevOutAllCtrl");
    // Each left edge lies CtrlWidth + 15 after the one before, which leaves 15 pixels between the
    // buttons. All three send the same signal with the button as its only argument, so the tags 1,
    // 2 and 3 tell on, off and invert apart.
    m_btnCtrlOn = makeCtrlButton(CtrlLeft + 85, "lang_Lbl_DevOutAllON", 1);
    m_btnCtrlOff = makeCtrlButton(CtrlLeft + CtrlWidth + 100, "lang_Lbl_DevOutAllOFF", 2);
    m_btnCtrlNot = makeCtrlButton(2 * CtrlWidth + CtrlLeft + 115, "lang_Lbl_DevOutAllNOT", 3);
    m_lblCtrl->setObjectName(QStringLiteral("FLbl_Ctrl"));
    m_btnCtrlOn->setObjectName(QStringLiteral("FBtn_Ctrl_ON"));
    m_btnCtrlOff->setObjectName(QStringLiteral("FBtn_Ctrl_OFF"));
    m_btnCtrlNot->setObjectName(QStringLiteral("FBtn_Ctrl_NOT"));
}

GlyphButton *OutputPanel::makeCtrlButton(int left, const char *key, int tag)
{
    auto *btn = new GlyphButton(this);
    btn->setGeometry(left, CtrlTop, CtrlWidth, CtrlHeight);
    btn->setText(langText(QString::fromLatin1(key)));
    btn->setTag(tag);
    setAccessibleTexts(btn, btn->text(), spokenCaption(langText("lang_Lbl_DevOutAllCtrl")));
    connect(btn, &QPushButton::clicked, this, [this, btn] { emit onOutCtrlClick(btn); });
    return btn;
}

void OutputPanel::init(const QPixmap &picOutOn, const QPixmap &picOutOff, const QPixmap &picOutAllOn,
                             const QPixmap &picOutAllOff, const QPixmap &picOutAllNot)
{
    // Stored before createItems() because createUnit() copies the pictures into each button;
    // buttons that already exist would not notice a later change of these members.
    m_picOutOn = picOutOn;
    m_picOutOff = picOutOff;
    m_btnCtrlOn->setGlyph(picOutAllOn);
    m_btnCtrlOff->setGlyph(picOutAllOff);
    m_btnCtrlNot->setGlyph(picOutAllNot);
    // A second Init replaces the buttons instead of leaving the old ones behind.
    createItems(InitCount);
}

QWidget *OutputPanel::createUnit(int index)
{
    auto *unit = new OutputButton(this);
    unit->setObjectName(QStringLiteral("OutUnit_%1").arg(index + 1));
    // The tag counts from 0 while the object name and the caption count from 1: the first button
    // has tag 0 and the name OutUnit_1.
    unit->setTag(index);
    unit->m_picOutOn = m_picOutOn;
    unit->m_picOutOff = m_picOutOff;
    unit->setText(langText(QStringLiteral("lang_Hint_Output")) + QString::number(index + 1));
    connect(unit, &QPushButton::clicked, this, [this, unit] { emit onOutClick(unit); });
    // Comes last, since it needs the pictures and the caption set above.
    unit->setState(false);
    return unit;
}

void OutputPanel::paintTitle(QImage &canvas)
{
    IoPanel::paintTitle(canvas);
    // The colour is looked up at each drawing, so a repaint after a palette change uses the new
    // scheme. The first row of buttons starts Spacing below this line.
    drawDotLine(canvas, 5, DotLineY, width() - 10, DotLineY, ColorScheme::current().color(ColorScheme::Role::Separator));
}

void OutputPanel::allOn()
{
    // Changes only what the buttons show and what a screen reader says; setState() emits no
    // signal, so no request goes out.
    for (int i = 0; i < itemsCount(); ++i)
        fGet(i)->setState(true);
}

void OutputPanel::allOff()
{
    for (int i = 0; i < itemsCount(); ++i)
        fGet(i)->setState(false);
}

OutputButton *OutputPanel::fGet(int index) const
{
    // The cast holds because createUnit() makes nothing but OutputButton objects. An index out of
    // range gives null, which callers with an unchecked index have to test for.
    return static_cast<OutputButton *>(unit(index));
}

// ---------------------------------------------------------------- inputs

InputIndicator::InputIndicator(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    m_imgState = new CanvasWidget(this);
    m_imgState->setGeometry((InputPanel::UnitSize - PictureSize) / 2, 0, PictureSize, PictureSize);
    m_lblInfo = makeLabel(this, 13, PictureSize + 5, 40, 13, QString());
    m_imgState->setObjectName(QStringLiteral("FImg_State"));
    m_lblInfo->setObjectName(QStringLiteral("FLbl_Info"));
}

void InputIndicator::setState(bool value)
{
    // The spoken text is built from the caption, and setName() does not renew it, so the name has
    // to be set before the state, as createUnit() does.
    m_state = value;
    m_imgState->setPicture(value ? m_picInOn : m_picInOff);
    setAccessibleTexts(this, channelStateText(m_lblInfo->text(), value));
}

void InputIndicator::setName(const QString &name)
{
    m_lblInfo->setText(name + QStringLiteral("  "));
    // Replaces the starting width of 40 with the width of the text, so a longer translated caption
    // is not cut off.
    m_lblInfo->adjustSize();
}

InputPanel::InputPanel(QWidget *parent)
    : IoPanel(parent, {QSize(UnitSize, UnitSize), Spacing, TitleHeight + Spacing / 2, Spacing}, 14,
                   "lang_Lbl_DevInDisplay")
{
    // Columns are counted at a pitch of 80 but placed at 70: the grid keeps
    // a spare strip on the right.
    m_watchBox = new QCheckBox(this);
    m_watchBox->setObjectName(QStringLiteral("chk_WatchInputs"));
    m_watchBox->setText(langText(QStringLiteral("lang_Chk_WatchInputs")));
    m_watchBox->setFont(cardFont(9, false));
    // Off and unusable until a device is connected.
    m_watchBox->setEnabled(false);
    setAccessibleTexts(m_watchBox, spokenCaption(m_watchBox->text()));
    // Gives the box a first place before any resize event arrives; resizeEvent() repeats it
    // because the position depends on the panel's width.
    placeWatchBox();
}

void InputPanel::resizeEvent(QResizeEvent *event)
{
    IoPanel::resizeEvent(event);
    placeWatchBox();
}

// Inside the title band, right-aligned, above the title picture.
void InputPanel::placeWatchBox()
{
    const QSize hint = m_watchBox->sizeHint();
    // At most 24 of the band's 26 pixels. A hint of 18 keeps 18 and is placed at (26 - 18) / 2 = 4
    // from the top.
    const int height = std::min(hint.height(), TitleHeight - 2);
    // With a panel width of 500 and a hint of 120 the box starts at 500 - 120 - 10 = 370; in a
    // panel too narrow for it, it starts at 0 instead of left of the edge.
    m_watchBox->setGeometry(std::max(0, width() - hint.width() - LeftMargin), (TitleHeight - height) / 2,
                                 hint.width(), height);
    m_watchBox->raise();
}

void InputPanel::init(const QPixmap &picInOn, const QPixmap &picInOff)
{
    m_picInOn = picInOn;
    m_picInOff = picInOff;
    createItems(InitCount);
}

QWidget *InputPanel::createUnit(int index)
{
    auto *unit = new InputIndicator(this);
    unit->setObjectName(QStringLiteral("InUnit_%1").arg(index + 1));
    unit->m_picInOn = m_picInOn;
    unit->m_picInOff = m_picInOff;
    unit->setTag(index);
    unit->setName(langText(QStringLiteral("lang_Hint_Input")) + QString::number(index + 1));
    unit->setState(false);
    return unit;
}

InputIndicator *InputPanel::fGet(int index) const
{
    return static_cast<InputIndicator *>(unit(index));
}

// ---------------------------------------------------------------- PWM

DutySlider::DutySlider(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
}

// The slider acts first, so a release reports the final position.
void DutySlider::mousePressEvent(QMouseEvent *event)
{
    QSlider::mousePressEvent(event);
    const QPoint p = event->position().toPoint();
    emit onMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
}

void DutySlider::mouseReleaseEvent(QMouseEvent *event)
{
    QSlider::mouseReleaseEvent(event);
    const QPoint p = event->position().toPoint();
    emit onMouseUp(this, event->button(), event->modifiers(), p.x(), p.y());
}

void DutySlider::mouseMoveEvent(QMouseEvent *event)
{
    QSlider::mouseMoveEvent(event);
    const QPoint p = event->position().toPoint();
    emit onMouseMove(this, event->modifiers(), p.x(), p.y());
}

const QStringList &PwmChannelControl::presets()
{
    // Built on first use and shared by all channels. PresetIndex is a position in this list, so
    // inserting or reordering entries changes the frequency a new strip starts with.
    static const QStringList presets{
        QStringLiteral("14"),  QStringLiteral("25"),   QStringLiteral("50"),   QStringLiteral("100"),
        QStringLiteral("200"), QStringLiteral("400"),  QStringLiteral("800"),  QStringLiteral("1700"),
        QStringLiteral("3500"), QStringLiteral("7000"), QStringLiteral("14000")};
    return presets;
}

PwmChannelControl::PwmChannelControl(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);

    m_dutySlider = new DutySlider(this);
    m_dutySlider->setGeometry(11, 32, 230, 33);
    m_dutySlider->setRange(0, 100);
    m_dutySlider->setTickInterval(10);
    m_dutySlider->setTickPosition(QSlider::TicksBelow);
    // Set before valueChanged is connected, because showPercentage() writes to a label that does
    // not exist yet. The last line of the constructor fills that label.
    m_dutySlider->setValue(InitPosition);
    // The label follows every change of the slider, but the request waits for the mouse release: a
    // drag from 20 to 70 sends one request, with 70.
    connect(m_dutySlider, &DutySlider::onMouseUp, this,
            [this] { emit onPercentageMouseUp(this, m_dutySlider->value()); });
    connect(m_dutySlider, &QSlider::valueChanged, this, &PwmChannelControl::showPercentage);

    m_nameLabel = makeLabel(this, 15, 13, 120, 13, QStringLiteral("PWM"));
    QFont bold = m_nameLabel->font();
    bold.setBold(true);
    m_nameLabel->setFont(bold);
    m_percentageLabel = makeLabel(this, 147, 13, 120, 13, QString());

    m_frequencyBox = new QComboBox(this);
    // Has to come before lineEdit() is used, since a combo box that is not editable has no line
    // edit and returns null.
    m_frequencyBox->setEditable(true);
    // Keeps a typed frequency out of the list of presets when the user presses Enter.
    m_frequencyBox->setInsertPolicy(QComboBox::NoInsert);
    m_frequencyBox->lineEdit()->setMaxLength(FrequencyMaxLength);
    m_frequencyBox->setGeometry(57, 76, 80, 21);
    m_frequencyBox->addItems(presets());
    m_frequencyBox->setCurrentIndex(PresetIndex);

    m_frequencyButton = new GlyphButton(this);
    m_frequencyButton->setGeometry(143, 74, 85, 25);
    m_frequencyButton->setText(langText(QStringLiteral("lang_Btn_DevPWMFrequency")));
    connect(m_frequencyButton, &QPushButton::clicked, this, &PwmChannelControl::frequencyClick);

    // The caption reaches under the frequency box; the box stays on top.
    m_frequencyLabel = makeLabel(this, 15, 80, 120, 13, langText(QStringLiteral("lang_Lbl_DevPWMFrequency")));
    m_frequencyLabel->lower();
    // Where the caption is wider in this font than the design allowed, the box
    // starts later and gives up width, so the caption stays readable and the
    // button keeps its place inside the strip.
    const int captionEnd = m_frequencyLabel->x() + m_frequencyLabel->fontMetrics().horizontalAdvance(m_frequencyLabel->text()) + 4;
    // For a caption 60 wide captionEnd is 15 + 60 + 4 = 79 and the shift is 79 - 57 = 22. The box
    // would shrink from 80 to 58, but if 14000 is 35 wide, minWidth is 63 and wins.
    if (const int shift = captionEnd - m_frequencyBox->x(); shift > 0) {
        const QRect box = m_frequencyBox->geometry();
        const int minWidth = m_frequencyBox->fontMetrics().horizontalAdvance(QStringLiteral("14000")) + 28;
        const int width = std::max(minWidth, box.width() - shift);
        m_frequencyBox->setGeometry(box.x() + shift, box.y(), width, box.height());
        // In that example right() is 79 + 63 - 1 = 141, so the button moves by 141 + 6 - 143 = 4.
        // A box that could give up the full shift ends where it did before, and the button stays.
        const int buttonShift = std::max(0, m_frequencyBox->geometry().right() + 6 - m_frequencyButton->x());
        m_frequencyButton->move(m_frequencyButton->x() + buttonShift, m_frequencyButton->y());
    }

    m_dutySlider->setObjectName(QStringLiteral("Ftrckbr_Percentage"));
    m_nameLabel->setObjectName(QStringLiteral("Flbl_Name"));
    m_percentageLabel->setObjectName(QStringLiteral("Flbl_Percentage"));
    m_frequencyBox->setObjectName(QStringLiteral("Fcbb_Frequency"));
    m_frequencyButton->setObjectName(QStringLiteral("Fbtn_Frequency"));
    m_frequencyLabel->setObjectName(QStringLiteral("Flbl_Frequency"));
    // Reads the name and frequency captions, so it can run only after both labels exist.
    describeControls();
    showPercentage(m_dutySlider->value());
}

// Each control names its channel: a screen reader reaches it alone.
void PwmChannelControl::describeControls()
{
    const QString channel = spokenCaption(m_nameLabel->text());
    const QString frequency = spokenCaption(m_frequencyLabel->text());
    setAccessibleTexts(m_dutySlider, channel + QLatin1Char(' ') + spokenCaption(langText("lang_Lbl_DevPWMPercentage")));
    setAccessibleTexts(m_frequencyBox, channel + QLatin1Char(' ') + frequency);
    setAccessibleTexts(m_frequencyButton, channel + QLatin1Char(' ') + m_frequencyButton->text(), frequency);
}

void PwmChannelControl::showPercentage(int position)
{
    m_percentageLabel->setText(langText(QStringLiteral("lang_Lbl_DevPWMPercentage")) + QString::number(position) +
                             QStringLiteral("%"));
}

void PwmChannelControl::setFrequency(int value)
{
    m_frequency = value;
    // Sets the text only, so a frequency that is not among the presets can be shown too. No
    // request is sent.
    m_frequencyBox->setEditText(QString::number(value));
}

void PwmChannelControl::setPercentage(int value)
{
    m_percentage = value;
    // The slider keeps itself within 0 .. 100; the label follows its position.
    m_dutySlider->setValue(value);
}

void PwmChannelControl::setName(const QString &name)
{
    m_nameLabel->setText(name + QStringLiteral("  "));
    // The spoken names of the slider, the box and the button contain the channel name and would
    // otherwise keep the old one.
    describeControls();
}

void PwmChannelControl::frequencyClick()
{
    // Without a receiver a click does nothing, not even report a bad text. A connection to another
    // signal counts, so a strip in a PwmPanel passes this test until the panel releases it.
    if (!isSignalConnected(QMetaMethod::fromSignal(&PwmChannelControl::onFrequencyClick)))
        return;
    int frequency = 0;
    try {
        frequency = strToInt32(m_frequencyBox->currentText());
    } catch (const ConvertError &e) {
        // No limit here: the receiver refuses values out of range.
        const QString text = QString::fromStdString(e.what());
        // Without a Dialogs object the strip shows its own message box. Either way the typed text
        // stays in the box and no request follows.
        if (m_dialogs)
            m_dialogs->message(this, text);
        else
            QMessageBox::critical(window(), QCoreApplication::applicationName(), text);
        return;
    }
    emit onFrequencyClick(this, frequency);
}

PwmPanel::PwmPanel(QWidget *parent)
    : IoPanel(parent,
                   {QSize(PwmChannelControl::UnitWidth, PwmChannelControl::UnitHeight), Spacing,
                    TitleHeight + Spacing / 2, Spacing},
                   14, "lang_Lbl_DevPWMCtrl")
{
    // These units need no pictures, so they are made at once instead of in an init(). The virtual
    // call reaches this class's createUnit() because the base part is already built.
    createItems(InitCount);
}

QWidget *PwmPanel::createUnit(int index)
{
    auto *unit = new PwmChannelControl(this);
    unit->setObjectName(QStringLiteral("PWMUnit_%1").arg(index + 1));
    unit->setTag(index);
    unit->setName(langText(QStringLiteral("lang_Hint_PWM")) + QString::number(index + 1));
    unit->setDialogs(m_dialogs);
    // Signal to signal: the panel repeats the strip's signal with the same arguments, and the
    // receiver finds the channel from the strip's tag.
    connect(unit, &PwmChannelControl::onPercentageMouseUp, this, &PwmPanel::onPercentageMouseUp);
    connect(unit, &PwmChannelControl::onFrequencyClick, this, &PwmPanel::onFrequencyClick);
    return unit;
}

void PwmPanel::setDialogs(Dialogs *dialogs)
{
    // Kept for strips made by a later count change; the loop reaches those that exist already,
    // which the constructor made before this could be called.
    m_dialogs = dialogs;
    for (int i = 0; i < itemsCount(); ++i)
        fGet(i)->setDialogs(dialogs);
}

PwmChannelControl *PwmPanel::fGet(int index) const
{
    return static_cast<PwmChannelControl *>(unit(index));
}

// ---------------------------------------------------------------- counts strip

IoCountsPanel::IoCountsPanel(QWidget *parent) : QFrame(parent)
{
    makePanelFrame(this);
    m_outputsEdit = makeEdit(32, "lang_Lbl_DevOutIOCount", QStringLiteral("4"));
    m_inputsEdit = makeEdit(136, "lang_Lbl_DevInIOCount", QStringLiteral("4"));
    m_pwmEdit = makeEdit(240, "lang_Lbl_DevPWMIOCount", QStringLiteral("2"));
    m_applyButton = new GlyphButton(this);
    m_applyButton->setGeometry(350, 26, 120, 30);
    m_applyButton->setText(langText(QStringLiteral("lang_Lbl_DevIOConfig")));
    connect(m_applyButton, &QPushButton::clicked, this, &IoCountsPanel::configClick);
    m_outputsEdit->setObjectName(QStringLiteral("LblEdt_Out"));
    m_inputsEdit->setObjectName(QStringLiteral("LblEdt_In"));
    m_pwmEdit->setObjectName(QStringLiteral("LblEdt_PWM"));
    m_applyButton->setObjectName(QStringLiteral("Btn_Config"));
    setAccessibleTexts(m_applyButton, m_applyButton->text());
}

LabeledEdit *IoCountsPanel::makeEdit(int left, const char *key, const QString &text)
{
    auto *edit = new LabeledEdit(this, LabeledEdit::lpAbove);
    edit->setLabelText(langText(QString::fromLatin1(key)));
    edit->setGeometry(left, EditTop, EditWidth, EditHeight);
    // Wider where this font needs it, short of the next edit's label.
    const int textWidth = edit->editLabel()->fontMetrics().horizontalAdvance(edit->editLabel()->text().trimmed()) + 2;
    edit->setLabelWidth(qBound(LabelWidth, textWidth, LabelMaxWidth));
    edit->setText(text);
    setAccessibleTexts(edit, spokenCaption(edit->editLabel()->text()));
    return edit;
}

void IoCountsPanel::configClick()
{
    int inCount = 0;
    int outCount = 0;
    int pwmCount = 0;
    try {
        // The first text that does not convert ends the attempt, so a request with only some of
        // the three counts cannot go out.
        inCount = strToInt32(m_inputsEdit->text());
        outCount = strToInt32(m_outputsEdit->text());
        pwmCount = strToInt32(m_pwmEdit->text());
    } catch (const ConvertError &) {
        return;   // not a number: no request and no message
    }
    emit onConfigClick(this, inCount, outCount, pwmCount);
}
