#pragma once
// The card of one entry of the engine's device list: it shows the entry and
// says what a click, key or its menu asks for; the list is the store.

#include "DeviceRecord.h"
#include "devices/LinkLabel.h"
#include "protocol/DeviceParamRecord.h"
#include "widgets/CanvasWidget.h"

#include <QFrame>
#include <QList>
#include <QStringList>

class LabelSizeCache;
struct TilePictures;

class DeviceTile : public QFrame
{
    Q_OBJECT
public:
    static constexpr int TileLeft = 2;
    static constexpr int TileWidth = 273;
    static constexpr int ExpandedHeight = 145;
    static constexpr int CollapsedHeight = 45;

    // What the user asks of the device or the tile: the card itself
    // connects, the name and arrow fold, each link does what it says.
    enum class Action { Connect, Fold, OpenWebsite, Refresh, Restart, Delete };
    Q_ENUM(Action)

    // With deferControls the child controls are made by ensureControls, when
    // the list box brings the tile into view or something asks for one of
    // them; until then the tile holds its texts alone. Labels are sized
    // through labelSizes when given.
    explicit DeviceTile(QWidget *parent = nullptr, bool deferControls = false, LabelSizeCache *labelSizes = nullptr);
    ~DeviceTile() override;

    // The pictures outlive the tile.
    void setPictures(const TilePictures *pictures);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isFolded() const { return m_folded; }
    void setFolded(bool folded);
    // Shows the entry: what it does not know shows as "no info".
    void showRecord(const DeviceRecord &record);
    const DeviceRecord &record() const { return m_record; }
    // The address marks (DeviceListModel::AddressMark flags) and, for a
    // conflict, the other devices on the address as "name (MAC)": a badge
    // on the tile, lines in its tooltip and its description.
    void showAddressMarks(int marks, const QStringList &conflictsWith);
    int addressMarks() const { return m_addressMarks; }
    // The badge; null until a mark was first shown.
    QLabel *addressMarkBadge() const { return m_imgAddrMark; }

    DeviceRecord::Link linkState() const { return m_record.link; }
    // The address as shown ("no info" while none is known).
    QString shownAddress() const { return m_ipText; }
    bool isRemote() const { return m_record.remote; }
    Bytes6 deviceMac() const { return m_record.macOrZero(); }
    QString deviceName() const { return m_record.nameText(); }
    // The parameter record shown; null until the device sent one.
    const DeviceParamRecord *parameters() const { return m_record.parameters ? &*m_record.parameters : nullptr; }

    // The row of the list the tile shows, reported with what it asks for.
    int row() const { return m_row; }
    void setRow(int row) { m_row = row; }

    // What Enter does, and what the menu key does, for assistive technology.
    void press() { emit actionRequested(m_row, Action::Connect); }
    void showMenu();

    void ensureControls();
    bool controlsMade() const { return m_imgBack != nullptr; }
    // The tile, then the links that Tab reaches now, left to right. The
    // tile leads Tab through them: a tile made late would otherwise need its
    // links moved in the window's focus chain, which costs a walk of the
    // whole chain each time.
    QList<QWidget *> focusOrder() const;

    // For tests and the list box: the labels as shown.
    QLabel *nameLabel();
    QLabel *ioCountLabel();
    QLabel *idLabel();
    QLabel *macLabel();
    QLabel *tcpStateLabel();
    LinkLabel *restartLink();
    // The control a click on which asks for action.
    QWidget *actionWidget(Action action);
    // The background image, its canvas drawn for the current state.
    CanvasWidget *background();

    static QString shortName(const QString &name);

signals:
    void actionRequested(int row, DeviceTile::Action action);
    // A right click or the menu key asks for the tile's actions.
    void menuRequested(int row, const QPoint &globalPos);
    // A click with Ctrl or Shift (modifiers) asks to change the selection.
    void selectionChangeRequested(int row, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QLabel *makeLabel(int left, int top, int pointSize, bool bold, const QString &text);
    LinkLabel *makeLink(int left, int top, const QString &key);
    CanvasWidget *makeImage(int left, int top);
    void fitLabel(QLabel *label);
    // What a click on this child of the tile asks for.
    Action actionOf(const QWidget *child) const;
    // Keeps the text as shown in shown and puts it on the label, if made.
    void setLabelText(QLabel *label, QString &shown, const QString &text);
    void showPictures();
    void drawBackground();
    void paintBackground(QPainter &painter);
    void loadArrow();
    // A click with Ctrl or Shift goes to the selection; false for a plain one.
    bool selectClick(const QMouseEvent *event);
    void nameControls();
    void updateLinkFocus();
    // Accessible name and description from the texts shown.
    void describe();
    // The interface it answered on and the address marks, one a line.
    void updateToolTip();

    int m_row = 0;
    bool m_folded = false;
    bool m_selected = false;
    LabelSizeCache *m_labelSizes = nullptr;
    const TilePictures *m_pictures = nullptr;
    LinkLabel *m_lblDevDel = nullptr;
    QLabel *m_lblTcpState = nullptr;
    QLabel *m_lblDevName = nullptr;
    LinkLabel *m_lblDevOpenUrl = nullptr;
    LinkLabel *m_lblDevReState = nullptr;
    LinkLabel *m_lblDevReStart = nullptr;
    QLabel *m_lblDevIoCount = nullptr;
    QLabel *m_lblDevId = nullptr;
    QLabel *m_lblDevMac = nullptr;
    QLabel *m_lblDevDevIp = nullptr;
    QLabel *m_lblDevIoCount1 = nullptr;
    QLabel *m_lblDevId1 = nullptr;
    QLabel *m_lblDevMac1 = nullptr;
    QLabel *m_lblDevDevIp1 = nullptr;
    CanvasWidget *m_imgBack = nullptr;
    CanvasWidget *m_imgDevIco = nullptr;
    CanvasWidget *m_imgArrow = nullptr;
    CanvasWidget *m_imgDevIco1 = nullptr;
    CanvasWidget *m_imgDevIco2 = nullptr;
    CanvasWidget *m_imgDevIco3 = nullptr;
    CanvasWidget *m_imgDevIco4 = nullptr;
    // A text the accessible name or description is made of has changed.
    bool m_speechStale = true;
    // showRecord has shown a record: later ones change only what differs.
    bool m_recordShown = false;
    QString m_spokenIpCaption;
    QString m_spokenMacCaption;
    bool m_restartEnabled = true;
    // The value texts as shown, kept also while the labels are not made.
    QString m_nameText;
    QString m_ioCountText;
    QString m_idText;
    QString m_macText;
    QString m_ipText;
    QString m_stateText;
    DeviceRecord m_record;
    int m_addressMarks = 0;
    QStringList m_conflictsWith;
    // The marks' lines as shown, and their texts as looked up once.
    QString m_addressMarkText;
    QString m_conflictTemplate;
    QString m_offSubnetText;
    QLabel *m_imgAddrMark = nullptr;
};
