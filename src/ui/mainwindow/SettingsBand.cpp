/*
 * Builds the collapsible basic-settings band: a title strip with a toggle, a panel of edits and
 * three buttons whose clicks go out as signals. The panel is made late, by the first expansion or
 * the first record shown, and m_dataPanel being null marks the time before that, so the methods
 * that touch the fields test it or build first. Values come in through showRecord() and leave as
 * text through fields(); nothing is sent to a device here. m_expanded decides height, visibility
 * and margins together, through setExpanded() and showData(). Captions stay empty until
 * retranslate() is called.
 */
#include "mainwindow/SettingsBand.h"

#include "assets/Assets.h"
#include "session/ProgramTexts.h"
#include "widgets/Accessibility.h"
#include "widgets/ColorScheme.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

const QColor SettingsBand::Fill(0xE3, 0xF9, 0xE1);
const QColor SettingsBand::Border(0xD3, 0xE8, 0xD0);

namespace {

// The position is provisional, as layOutBand() puts the button into a layout. The size counts:
// layOutBand() fixes it, so a rectangle of 120 by 35 gives a button that stays 120 by 35.
QPushButton *newButton(QWidget *parent, const QRect &geometry)
{
    auto *button = new QPushButton(parent);
    button->setGeometry(geometry);
    return button;
}

} // namespace

// The order matters: createStrip() takes its picture's size from rect(), layOutBand() reads the
// sizes of the labels and buttons made before it, and showData() sets margins on rows that
// layOutBand() creates.
SettingsBand::SettingsBand(QWidget *parent) : FillPanel(parent)
{
    resize(600, CollapsedHeight);
    setFixedHeight(CollapsedHeight);
    // Its texts are clipped rather than widening the view past its width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    createStrip();
    createButtons();
    const std::pair<QObject *, const char *> names[] = {
        {this, "pnl_Basic"}, {m_picture, "img_Basic"}, {m_titleLabel, "lbl_Basic"}, {m_infoLabel, "lbl_BasicInfo"},
        {m_toggleButton, "btn_ShowBasic"}, {m_writeButton, "btn_SetBasic"}, {m_saveButton, "btn_UDP_Save"},
        {m_webUpButton, "btn_WebUp"}};
    for (const auto &[object, name] : names)
        object->setObjectName(QLatin1String(name));
    layOutBand();
    showData();
}

SettingsBand::~SettingsBand() = default;

// --- construction ---------------------------------------------------------------

void SettingsBand::createStrip()
{
    m_picture = new CanvasWidget(this);
    m_picture->setGeometry(rect());
    // Drawn whenever painted, straight onto the window: the many resizes
    // of a start draw nothing, and no copy of the band's pixels is kept.
    m_picture->setPainterDrawer([this](QPainter &painter) {
        // The scheme is asked for at each drawing, so after a palette change it is enough to
        // invalidate the canvas.
        const ColorScheme scheme = ColorScheme::current();
        drawSectionFrame(painter, m_picture->width() - 1, m_picture->height() - 1,
                         scheme.color(ColorScheme::Role::Section), scheme.color(ColorScheme::Role::SectionBorder));
    });

    m_titleLabel = newLabel(this, QRect(25, 10, 300, 20));
    m_titleLabel->setFont(uiFont(FontYaHei, 13, true));
    m_infoLabel = newLabel(this, QRect(25, 31, 400, 20));
    m_infoLabel->setFont(uiFont(FontYaHei, 12));

    m_toggleButton = newButton(this, QRect(438, 16, 137, 30));
    // The glyph stands right of the caption.
    m_toggleButton->setLayoutDirection(Qt::RightToLeft);
    m_toggleButton->setIconSize(QSize(12, 12));
    // Comes after the button is made, since it sets the button's icon as well as filling
    // m_chevrons.
    applyIconColours();
    connect(m_toggleButton, &QPushButton::clicked, this, &SettingsBand::toggleExpanded);
}

void SettingsBand::createButtons()
{
    m_writeButton = newButton(this, QRect(100, 283, 120, 35));
    m_saveButton = newButton(this, QRect(240, 283, 120, 35));
    m_webUpButton = newButton(this, QRect(380, 283, 120, 35));
    connect(m_writeButton, &QPushButton::clicked, this, &SettingsBand::writeRequested);
    connect(m_saveButton, &QPushButton::clicked, this, &SettingsBand::saveAndRestartRequested);
    connect(m_webUpButton, &QPushButton::clicked, this, &SettingsBand::webUpgradeRequested);
}

// Makes one edit with its caption on the left. A maxLength of 0 sets no limit, as for the MAC and
// the IP addresses. The edit is a child of m_dataPanel, so the panel must exist first.
LabeledEdit *SettingsBand::newField(int maxLength, bool digitsOnly)
{
    auto *edit = new LabeledEdit(m_dataPanel, LabeledEdit::LabelPosition::Left);
    edit->editLabel()->setFont(uiFont(FontYaHei, 12));
    edit->setFixedSize(121, 21);
    if (maxLength > 0)
        edit->setTypingLimit(maxLength);
    edit->setNumbersOnly(digitsOnly);
    return edit;
}

// Makes the panel once; later calls return at the guard. It can run while the band is collapsed,
// when a record arrives, or from setExpanded() before m_expanded changes. In both cases the
// showData() near the end keeps the new panel hidden.
void SettingsBand::buildFields()
{
    if (m_dataPanel)
        return;
    m_dataPanel = new FillPanel(this);
    m_dataPanel->setColor(ColorScheme::Role::Surface);
    m_dataPanel->setFixedSize(DataSize);
    m_dataPicture = new CanvasWidget(m_dataPanel);
    m_dataPicture->setGeometry(QRect(QPoint(0, 0), DataSize));
    m_dataPicture->setPainterDrawer([this](QPainter &painter) {
        const ColorScheme scheme = ColorScheme::current();
        drawSectionFrame(painter, m_dataPicture->width() - 1, m_dataPicture->height() - 1,
                         scheme.color(ColorScheme::Role::Surface), scheme.color(ColorScheme::Role::SectionBorder));
    });

    // The limit is on length, not on value: five digits have room for 65535 and for 99999 alike.
    m_upnpPortEdit = newField(5, true);
    m_httpPortEdit = newField(5, true);
    m_deviceIdEdit = newField(5, true);
    m_deviceTypeEdit = newField(1, true);
    m_userEdit = newField(5, false);
    m_passwordEdit = newField(5, false);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    showPasswordStars(m_passwordEdit);
    m_deviceNameEdit = newField(16, false);
    m_macEdit = newField(0, false);

    m_ipTypeLabel = newLabel(m_dataPanel, QRect(302, 80, 58, 20));
    m_ipTypeLabel->setFont(uiFont(FontYaHei, 12));
    m_ipTypeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_ipTypeBox = new QComboBox(m_dataPanel);
    m_ipTypeBox->setEditable(false);
    m_ipTypeBox->setFixedSize(120, 22);
    // The order is fixed: index 0 means DHCP to updateIpTypeFields(), and fields() hands the index
    // on as ipType. These texts only hold the places until retranslateFields() replaces them by
    // index.
    m_ipTypeBox->addItems({QStringLiteral("DHCP/动态IP"), QStringLiteral("静态IP")});
    m_ipTypeBox->setCurrentIndex(0);
    // activated reports a choice made by the user, not a setCurrentIndex() in code, so code that
    // changes the index has to apply the rule itself.
    connect(m_ipTypeBox, &QComboBox::activated, this, &SettingsBand::updateIpTypeFields);

    m_staticIpEdit = newField(0, false);
    m_gatewayEdit = newField(0, false);
    m_maskEdit = newField(0, false);

    const std::pair<QObject *, const char *> names[] = {
        {m_dataPanel, "pnl_Basic_Data"}, {m_dataPicture, "img_BasicWhite"}, {m_upnpPortEdit, "lbledt_UPNP"},
        {m_httpPortEdit, "lbledt_Http"}, {m_deviceIdEdit, "lbledt_DevID"}, {m_deviceTypeEdit, "lbledt_DevType"},
        {m_userEdit, "lbledt_User"}, {m_passwordEdit, "lbledt_PSD"}, {m_deviceNameEdit, "lbledt_DevName"},
        {m_macEdit, "lbledt_MAC"}, {m_ipTypeLabel, "lbl_IPType"}, {m_ipTypeBox, "cbb_IPType"},
        {m_staticIpEdit, "lbledt_StaticIP"}, {m_gatewayEdit, "lbledt_Gateway"}, {m_maskEdit, "lbledt_Mask"}};
    for (const auto &[object, name] : names)
        object->setObjectName(QLatin1String(name));

    // The layout must have placed the combo box before retranslateFields() runs, because
    // fitIpTypeCaption() reads its x position.
    layOutFields();
    m_fieldsRow->addWidget(m_dataPanel, 0, Qt::AlignHCenter);
    retranslateFields();
    // A call to updateIpTypeFields() made before the fields existed left this flag. It is honoured
    // once and cleared.
    if (std::exchange(m_ipTypeRulePending, false))
        updateIpTypeFields();
    showData();
    // Sent last, so that a slot asking for focusOrder() or fields() finds all the edits in place
    // and captioned.
    emit fieldsBuilt();
}

void SettingsBand::layOutFields()
{
    // Two columns of edits, their captions left of each.
    auto *fieldColumns = new QHBoxLayout(m_dataPanel);
    fieldColumns->setContentsMargins(FieldsLeft, FieldsTop, 0, 0);
    fieldColumns->setSpacing(FieldColumnGap);
    // Stacks the rows so that their tops lie FieldRowStep apart. An edit 21 high is followed by a
    // gap of FieldRowStep - 21, the combo box 22 high by one of FieldRowStep - 22, so the taller
    // box does not push the rows below it out of line with the left column.
    const auto column = [fieldColumns](std::initializer_list<QLayoutItem *> rows) {
        auto *box = new QVBoxLayout;
        box->setSpacing(0);
        int previousHeight = 0;
        for (QLayoutItem *row : rows) {
            // A row starts a fixed step below the one before, whatever its height.
            if (previousHeight > 0)
                box->addSpacing(FieldRowStep - previousHeight);
            box->addItem(row);
            previousHeight = row->sizeHint().height();
        }
        box->addStretch(1);
        fieldColumns->addLayout(box);
    };
    const auto field = [](QWidget *widget) { return new QWidgetItem(widget); };
    // The combo box stands a pixel right of the edits, level with its caption.
    auto *ipType = new QHBoxLayout;
    ipType->setContentsMargins(1, 0, 0, 0);
    ipType->addWidget(m_ipTypeBox);
    column({field(m_upnpPortEdit), field(m_httpPortEdit), field(m_deviceIdEdit), field(m_deviceTypeEdit), field(m_userEdit),
            field(m_passwordEdit)});
    column({field(m_deviceNameEdit), field(m_macEdit), ipType, field(m_staticIpEdit), field(m_gatewayEdit),
            field(m_maskEdit)});
    fieldColumns->addStretch(1);
    // Places the widgets at once, even while the panel is hidden, instead of waiting for a layout
    // pass.
    fieldColumns->activate();
}

void SettingsBand::layOutBand()
{
    // Title and hint left, the toggle right; below them, while expanded,
    // the fields and the three buttons, each centred.
    auto *band = new QVBoxLayout(this);
    band->setContentsMargins(0, 0, 0, 0);
    band->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(Inset, 0, Inset, 0);
    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(0, TitleTop, 0, 0);
    titles->setSpacing(1);
    // The height from createStrip(), 20 for each label, is fixed, and showData() counts on it. The
    // ignored width keeps a long translation from widening the band.
    for (QLabel *label : {m_titleLabel, m_infoLabel}) {
        label->setFixedHeight(label->height());
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        titles->addWidget(label);
    }
    header->addLayout(titles, 1);
    auto *toggle = new QVBoxLayout;
    toggle->setContentsMargins(0, ToggleTop, 0, 0);
    m_toggleButton->setFixedSize(m_toggleButton->size());
    toggle->addWidget(m_toggleButton);
    toggle->addStretch(1);
    header->addLayout(toggle);
    band->addLayout(header);

    // The fields join this row when they are made; the gaps above and
    // below the rows are set while they show (showData).
    m_fieldsRow = new QHBoxLayout;
    band->addLayout(m_fieldsRow);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(ButtonGap);
    // Equal stretches on both sides keep the three buttons centred at any width.
    buttons->addStretch(1);
    for (QPushButton *button : {m_writeButton, m_saveButton, m_webUpButton}) {
        button->setFixedSize(button->size());
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    band->addLayout(buttons);
    m_buttonsRow = buttons;
    band->addStretch(1);
}

// Brings visibility and margins in line with m_expanded. It must run after each change of that
// flag and after the panel is made; until then m_dataPanel is null and is skipped.
void SettingsBand::showData()
{
    for (QWidget *part : {static_cast<QWidget *>(m_dataPanel), static_cast<QWidget *>(m_writeButton),
                          static_cast<QWidget *>(m_saveButton), static_cast<QWidget *>(m_webUpButton)})
        if (part)
            part->setVisible(m_expanded);
    // Collapsed, the rows take no room at all: the title strip fills the band.
    const int titlesBottom = TitleTop + m_titleLabel->height() + 1 + m_infoLabel->height();
    // What the two labels leave of the collapsed height. With labels 20 high, titlesBottom is
    // TitleTop + 41, so the gap is CollapsedHeight - TitleTop - 41 and the panel starts where the
    // collapsed band would end.
    const int fieldsTop = CollapsedHeight - titlesBottom;
    m_fieldsRow->setContentsMargins(0, m_expanded ? fieldsTop : 0, 0, 0);
    // The top margin is the space between the panel's lower edge, at CollapsedHeight +
    // DataSize.height(), and ButtonsTop. The bottom margin is what remains of ExpandedHeight under
    // buttons 35 high. Changing one of these constants moves the rows without further edits here.
    m_buttonsRow->setContentsMargins(0, m_expanded ? ButtonsTop - CollapsedHeight - DataSize.height() : 0, 0,
                                     m_expanded ? ExpandedHeight - ButtonsTop - m_writeButton->height() : 0);
}

// --- expanding ------------------------------------------------------------------

void SettingsBand::setExpanded(bool expanded)
{
    // Asking for the present state does nothing, so expandedChanged is sent only for a real
    // change.
    if (expanded == m_expanded)
        return;
    // Collapsing needs no fields, so they are built only on the way open.
    if (expanded)
        buildFields();
    m_expanded = expanded;
    setFixedHeight(m_expanded ? ExpandedHeight : CollapsedHeight);
    m_toggleButton->setIcon(QIcon(imgListBitmap(m_chevrons, m_expanded ? 1 : 0)));
    showData();
    // What lies below moves now, not on the next layout pass.
    emit expandedChanged(m_expanded);
    // Follows the signal, so the picture and the layout take the size the band has once directly
    // connected slots have run.
    layOut();
}

void SettingsBand::toggleExpanded()
{
    setExpanded(!m_expanded);
}

void SettingsBand::layOut()
{
    // The picture is in no layout, so its size is set by hand, here and in resizeEvent(). It is
    // kept lowest among its siblings, or it would cover the labels and buttons.
    m_picture->setGeometry(rect());
    m_picture->lower();
    m_picture->invalidateCanvas();
    // The band's layout centres the fields and the buttons. A hidden window
    // gets no resize events, so its layout is told to run again.
    layout()->invalidate();
    layout()->activate();
}

void SettingsBand::resizeEvent(QResizeEvent *event)
{
    FillPanel::resizeEvent(event);
    m_picture->setGeometry(rect());
}

void SettingsBand::changeEvent(QEvent *event)
{
    FillPanel::changeEvent(event);
    if (!isPaletteChange(event))
        return;
    // The chevrons are pixmaps already coloured with the accent, so they have to be made again,
    // not just repainted.
    applyIconColours();
    // The pictures were drawn in the old colours.
    m_picture->invalidateCanvas();
    // Without fields there is nothing to recolour, and calling updateIpTypeFields() would only
    // leave its pending flag set. With fields, the edits carry a colour set explicitly, which has
    // to be chosen again from the new palette.
    if (m_dataPicture) {
        m_dataPicture->invalidateCanvas();
        updateIpTypeFields();
    }
}

void SettingsBand::applyIconColours()
{
    // Blue strokes, lightened on a dark button.
    const QColor accent = ColorScheme::current().color(ColorScheme::Role::IconAccent);
    const QSize s12(12, 12);
    // The order is what setExpanded() relies on: index 0, down, while collapsed, and index 1, up,
    // while expanded.
    m_chevrons = {accentAssetPixmap(QStringLiteral("chevron_down12"), s12, accent),
                  accentAssetPixmap(QStringLiteral("chevron_up12"), s12, accent)};
    m_toggleButton->setIcon(QIcon(imgListBitmap(m_chevrons, m_expanded ? 1 : 0)));
}

// --- the fields -----------------------------------------------------------------

QList<LabeledEdit *> SettingsBand::edits() const
{
    // Empty before the fields are built, which lets clearFields() and describeFields() loop
    // without a test of their own. The combo box is not an edit and is left out.
    if (!m_dataPanel)
        return {};
    return {m_upnpPortEdit, m_httpPortEdit, m_deviceIdEdit, m_deviceTypeEdit, m_userEdit, m_passwordEdit,
            m_deviceNameEdit, m_macEdit, m_staticIpEdit, m_gatewayEdit, m_maskEdit};
}

// Gives the texts as typed, with no check or conversion. Before the fields are built the result is
// a default BasicFields.
BasicFields SettingsBand::fields() const
{
    BasicFields f;
    if (!m_dataPanel)
        return f;
    f.upnp = m_upnpPortEdit->text();
    f.http = m_httpPortEdit->text();
    f.devId = m_deviceIdEdit->text();
    f.devType = m_deviceTypeEdit->text();
    f.user = m_userEdit->text();
    f.psd = m_passwordEdit->text();
    f.devName = m_deviceNameEdit->text();
    f.mac = m_macEdit->text();
    f.ipType = m_ipTypeBox->currentIndex();
    f.staticIp = m_staticIpEdit->text();
    f.gateway = m_gatewayEdit->text();
    f.mask = m_maskEdit->text();
    return f;
}

void SettingsBand::showRecord(const DeviceParamRecord &record)
{
    // A record can arrive while the band has never been opened; building here gives its values a
    // place, and they are there when the user expands it.
    buildFields();
    const BasicFields f = recordToBasicFields(record);
    m_upnpPortEdit->setText(f.upnp);
    m_httpPortEdit->setText(f.http);
    m_deviceIdEdit->setText(f.devId);
    m_deviceTypeEdit->setText(f.devType);
    m_userEdit->setText(f.user);
    m_passwordEdit->setText(f.psd);
    m_deviceNameEdit->setText(f.devName);
    m_macEdit->setText(f.mac);
    m_ipTypeBox->setCurrentIndex(f.ipType);
    m_staticIpEdit->setText(f.staticIp);
    m_gatewayEdit->setText(f.gateway);
    m_maskEdit->setText(f.mask);
    // setCurrentIndex() above does not emit activated, so the three address edits are switched
    // here to suit the record's IP type.
    updateIpTypeFields();
}

// Leaves the IP type as it is, and so also which edits are enabled. The main window calls this
// when another tile is selected, so the old device's values do not stay under the new one.
void SettingsBand::clearFields()
{
    for (LabeledEdit *edit : edits())
        edit->clear();
}

// Under DHCP the address, gateway and mask cannot be edited and are dimmed. Called before the
// fields exist, it only notes the wish for buildFields().
void SettingsBand::updateIpTypeFields()
{
    if (!m_dataPanel) {
        m_ipTypeRulePending = true;
        return;
    }
    // Only index 0 is DHCP; any other value, including the -1 of a box with no current item,
    // leaves the edits enabled.
    const bool dhcp = m_ipTypeBox->currentIndex() == 0;
    const QColor color = dhcp ? ColorScheme::current().color(ColorScheme::Role::DimmedText)
                              : QApplication::palette().color(QPalette::Active, QPalette::WindowText);
    for (LabeledEdit *edit : {m_staticIpEdit, m_gatewayEdit, m_maskEdit}) {
        edit->setEnabled(!dhcp);
        setFontColor(edit, color);
    }
}

// The main window passes false for a remote device. The web upgrade button is left alone, and so
// are the fields, which can still be typed in.
void SettingsBand::setDeviceWritable(bool writable)
{
    m_writeButton->setEnabled(writable);
    m_saveButton->setEnabled(writable);
}

// The list grows when the fields are built, so an order taken earlier lacks them; fieldsBuilt
// tells when to ask again. It goes down the left column, then the right, and ends with the
// buttons.
QList<QWidget *> SettingsBand::focusOrder() const
{
    QList<QWidget *> order{m_toggleButton};
    if (m_dataPanel)
        order += {m_upnpPortEdit, m_httpPortEdit, m_deviceIdEdit, m_deviceTypeEdit, m_userEdit, m_passwordEdit,
                  m_deviceNameEdit, m_macEdit, m_ipTypeBox, m_staticIpEdit, m_gatewayEdit, m_maskEdit};
    order += {m_writeButton, m_saveButton, m_webUpButton};
    return order;
}

// --- texts ----------------------------------------------------------------------

void SettingsBand::retranslate()
{
    m_titleLabel->setText(langText("lang_Lbl_BasicConfig"));
    m_infoLabel->setText(langText("lang_Lbl_BasicConfigInfo"));
    m_toggleButton->setText(langText("lang_Btn_DisBasicConfig"));
    m_writeButton->setText(langText("lang_Btn_BasicConfig"));
    m_saveButton->setText(langText("lang_Btn_SaveAndRestart"));
    m_webUpButton->setText(langText("lang_Btn_UpWeb"));
    // The accessible texts are read back from the widgets, so they must come after the setText()
    // calls above.
    setAccessibleTexts(m_toggleButton, m_toggleButton->text(), m_infoLabel->text());
    setAccessibleTexts(m_writeButton,
                       spokenCaption(m_writeButton->text()) + QStringLiteral(": ") + langText("lang_Acc_SetBasic"));
    setAccessibleTexts(m_saveButton, m_saveButton->text());
    setAccessibleTexts(m_webUpButton, m_webUpButton->text());
    // Fields not yet built miss nothing: buildFields() calls retranslateFields() itself, in the
    // language then in force.
    if (m_dataPanel)
        retranslateFields();
}

void SettingsBand::retranslateFields()
{
    m_upnpPortEdit->setLabelText(langText("lang_Lbl_UPNPPort"));
    m_httpPortEdit->setLabelText(langText("lang_Lbl_HTTPPort"));
    m_deviceIdEdit->setLabelText(langText("lang_Lbl_DevID"));
    m_deviceTypeEdit->setLabelText(langText("lang_Lbl_DevIDType"));
    m_userEdit->setLabelText(langText("lang_Lbl_UserName"));
    m_passwordEdit->setLabelText(langText("lang_Lbl_Password"));
    m_deviceNameEdit->setLabelText(langText("lang_Lbl_DevName"));
    m_macEdit->setLabelText(langText("lang_Lbl_MAC"));
    m_ipTypeLabel->setText(langText("lang_Lbl_IPType"));
    m_ipTypeBox->setItemText(0, langText("lang_cbb_DHCP"));
    m_ipTypeBox->setItemText(1, langText("lang_cbb_StaticIP"));
    m_ipTypeBox->setCurrentIndex(0);
    m_staticIpEdit->setLabelText(langText("lang_Lbl_StaticIP"));
    m_gatewayEdit->setLabelText(langText("lang_Lbl_Gateway"));
    m_maskEdit->setLabelText(langText("lang_Lbl_SubnetMask"));
    // The caption's width depends on the text just set, and describeFields() reads the edits' new
    // captions, so both come last.
    fitIpTypeCaption();
    describeFields();
}

void SettingsBand::describeFields()
{
    for (LabeledEdit *edit : edits())
        setAccessibleTexts(edit, spokenCaption(edit->editLabel()->text()));
    setAccessibleTexts(m_ipTypeBox, spokenCaption(langText("lang_Lbl_IPType")));
}

void SettingsBand::fitIpTypeCaption()
{
    // Right-aligned against the combo box, as the fields' captions are
    // against their edits.
    const int width = m_ipTypeLabel->sizeHint().width();
    // The right edge stays at IpTypeCaptionGap before the combo box, and a longer text grows to
    // the left: 10 pixels more width moves x 10 pixels left. The y position and height from
    // buildFields() are kept.
    m_ipTypeLabel->setGeometry(m_ipTypeBox->x() - IpTypeCaptionGap - width, m_ipTypeLabel->y(), width,
                               m_ipTypeLabel->height());
}
