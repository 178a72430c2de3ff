#pragma once
// The basic-settings band of the main window: a title strip with a toggle,
// and below it, while expanded, the device's basic settings in two columns
// of fields and the three buttons that write them, save them and upgrade
// the web pages. The fields are built on first use (expanding, a record to
// show, or buildFields()): a collapsed band at start makes only its strip
// and the buttons.

#include "protocol/DeviceParamRecord.h"
#include "widgets/CanvasWidget.h"
#include "widgets/Controls.h"
#include "widgets/FillPanel.h"
#include "widgets/LabeledEdit.h"

#include <QSize>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;

class SettingsBand : public FillPanel
{
    Q_OBJECT
public:
    // The band's heights, expanded and collapsed, and the gap between its buttons.
    static constexpr int ExpandedHeight = 330;
    static constexpr int CollapsedHeight = 60;
    static constexpr int ButtonGap = 20;
    // The inner places: title and toggle tops, side inset, buttons' top.
    static constexpr int Inset = 25;
    static constexpr int TitleTop = 10;
    static constexpr int ToggleTop = 16;
    static constexpr int ButtonsTop = 283;
    // The fields' first column and row, the step between rows and the room
    // between the columns, which holds the right column's captions.
    static constexpr int FieldsLeft = 116;
    static constexpr int FieldsTop = 19;
    static constexpr int FieldRowStep = 30;
    static constexpr int FieldColumnGap = 126;
    static constexpr int IpTypeCaptionGap = 4;
    // The white frame behind the fields.
    static constexpr QSize DataSize{550, 209};
    // The band as the light palette shows it.
    static const QColor Fill;    // E3 F9 E1
    static const QColor Border;  // D3 E8 D0

    // Without texts until retranslate().
    explicit SettingsBand(QWidget *parent = nullptr);
    ~SettingsBand() override;

    bool isExpanded() const { return m_expanded; }
    // The fields exist (they are made once, on first use).
    bool hasFields() const { return m_dataPanel != nullptr; }
    // Makes the fields now, hidden while the band is collapsed.
    void buildFields();

    // What the fields hold; empty fields and DHCP before they exist.
    BasicFields fields() const;
    void showRecord(const DeviceParamRecord &record);
    // Empties every field.
    void clearFields();
    // Item 0 (DHCP) greys the three address edits, any other item enables
    // them; their texts stay.
    void updateIpTypeFields();
    // The write and save buttons, which a remote device has no use for.
    void setDeviceWritable(bool writable);

    // Texts and spoken names from the language list.
    void retranslate();
    // The band's controls in reading order, the fields only once they exist.
    QList<QWidget *> focusOrder() const;
    // The chevrons of the toggle, down and up.
    const PixmapList &chevrons() const { return m_chevrons; }

public slots:
    void setExpanded(bool expanded);
    void toggleExpanded();
    // Background and layout again; a hidden band gets no resize events.
    void layOut();

signals:
    // The band's height changed: what lies below it moves.
    void expandedChanged(bool expanded);
    // The fields were made: they join the keyboard's order.
    void fieldsBuilt();
    void writeRequested();
    void saveAndRestartRequested();
    void webUpgradeRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void createStrip();
    void createButtons();
    void layOutBand();
    void layOutFields();
    LabeledEdit *newField(int maxLength, bool digitsOnly);
    void retranslateFields();
    void describeFields();
    // Right-aligns the IP type's caption to its box at the caption's width.
    void fitIpTypeCaption();
    void applyIconColours();
    // The collapsed band shows its title strip alone; the rest is hidden,
    // so neither focus nor a screen reader reaches it.
    void showData();
    QList<LabeledEdit *> edits() const;

    bool m_expanded = false;
    // The DHCP rule was asked for before the fields existed.
    bool m_ipTypeRulePending = false;
    PixmapList m_chevrons;

    CanvasWidget *m_picture = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_infoLabel = nullptr;
    QPushButton *m_toggleButton = nullptr;
    QPushButton *m_writeButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_webUpButton = nullptr;
    // The rows below the title strip; their margins hold the gaps above and
    // below them, which a hidden row must give up (a layout counts an empty
    // row's margins).
    QBoxLayout *m_fieldsRow = nullptr;
    QBoxLayout *m_buttonsRow = nullptr;

    // Made by buildFields.
    FillPanel *m_dataPanel = nullptr;
    CanvasWidget *m_dataPicture = nullptr;
    LabeledEdit *m_upnpPortEdit = nullptr;
    LabeledEdit *m_httpPortEdit = nullptr;
    LabeledEdit *m_deviceIdEdit = nullptr;
    LabeledEdit *m_deviceTypeEdit = nullptr;
    LabeledEdit *m_userEdit = nullptr;
    LabeledEdit *m_passwordEdit = nullptr;
    LabeledEdit *m_deviceNameEdit = nullptr;
    LabeledEdit *m_macEdit = nullptr;
    QLabel *m_ipTypeLabel = nullptr;
    QComboBox *m_ipTypeBox = nullptr;
    LabeledEdit *m_staticIpEdit = nullptr;
    LabeledEdit *m_gatewayEdit = nullptr;
    LabeledEdit *m_maskEdit = nullptr;
};
