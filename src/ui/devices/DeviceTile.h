#pragma once
// The card of one entry of the engine's device list: it shows the entry and
// reports clicks; the list is the store.

#include "DeviceList.h"
#include "devices/AddressMarkPictures.h"
#include "devices/LinkLabel.h"
#include "protocol/DeviceParamRecord.h"
#include "widgets/CanvasWidget.h"

#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPixmap>

class LabelSizeCache;

class DeviceTile : public QFrame
{
    Q_OBJECT
public:
    static constexpr int TileLeft = 2;
    static constexpr int TileWidth = 273;
    static constexpr int ExpandedHeight = 145;
    static constexpr int CollapsedHeight = 45;

    // Region tags reported with a click.
    enum Tag { TagBack = 0, TagName = 1, TagOpenURL = 2, TagRefresh = 3, TagRestart = 4, TagDelete = 5 };

    // With deferControls the child controls are made by ensureControls, when
    // the list box brings the tile into view or something asks for one of
    // them; until then the tile holds its texts alone. Labels are sized
    // through labelSizes when given.
    explicit DeviceTile(QWidget *parent = nullptr, bool deferControls = false, LabelSizeCache *labelSizes = nullptr);
    ~DeviceTile() override;

    void setDevImgList(const PixmapList *list);
    void setDevImgList16(const PixmapList *list);
    void setAddressMarkPictures(const AddressMarkPictures *pictures) { m_markPictures = pictures; }

    bool clickState() const { return m_clickState; }
    void setClickState(bool value);
    bool smallState() const { return m_smallState; }
    void setSmallState(bool value);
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

    // The link state code shown: 0 disconnected, 1 connecting, 2 connected,
    // 3 user name or password wrong.
    int stateInfo() const { return int(m_record.link); }
    // The address as shown ("no info" while none is known).
    QString devIp() const { return m_ipText; }
    bool isRemote() const { return m_record.remote; }
    Bytes6 devMac() const { return m_record.macOrZero(); }
    QString devName() const { return m_record.nameText(); }
    // The parameter record shown; null until the device sent one.
    const DeviceParamRecord *parameters() const { return m_record.parameters ? &*m_record.parameters : nullptr; }

    int m_index = 0;

    // Whether the list shows the tile at all (the filter lets it through);
    // the list box shows only the listed tiles near its view.
    bool listed() const { return m_listed; }
    void setListed(bool value) { m_listed = value; }

    // What Enter does, and what the menu key does, for assistive technology.
    void press() { click(TagBack); }
    void showMenu();

    void ensureControls();
    bool controlsMade() const { return m_imgBack != nullptr; }
    // The tile, then the links that Tab reaches now, left to right. The
    // tile leads Tab through them: a tile made late would otherwise need its
    // links moved in the window's focus chain, which costs a walk of the
    // whole chain each time.
    QList<QWidget *> focusOrder() const;

    // For tests and the list box: the labels as shown.
    QLabel *nameLabel() { ensureControls(); return m_lblDevName; }
    QLabel *ioCountLabel() { ensureControls(); return m_lblDevIoCount; }
    QLabel *idLabel() { ensureControls(); return m_lblDevId; }
    QLabel *macLabel() { ensureControls(); return m_lblDevMac; }
    QLabel *tcpStateLabel() { ensureControls(); return m_lblTcpState; }
    LinkLabel *restartLink() { ensureControls(); return m_lblDevReStart; }
    QWidget *tagWidget(int tag);
    // The background image, its canvas drawn for the current state.
    CanvasWidget *background();

    static QString shortName(const QString &name);

signals:
    void onIotDevClick(int itemIndex, int tag);
    // A right click or the menu key asks for the tile's actions.
    void onIotDevMenu(int itemIndex, const QPoint &globalPos);
    // A click with Ctrl or Shift (Modifiers) asks to change the selection.
    void onIotDevSelect(int itemIndex, Qt::KeyboardModifiers modifiers);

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
    QLabel *makeLabel(int left, int top, int pointSize, bool bold, int tag, const QString &text);
    LinkLabel *makeLink(int left, int top, int tag, const QString &key);
    CanvasWidget *makeImage(int left, int top, int tag);
    void fitLabel(QLabel *label);
    // Keeps the text as shown in Shown and puts it on the label, if made.
    void setLabelText(QLabel *label, QString &shown, const QString &text);
    void showPictures();
    void drawBackground();
    void paintBackground(QImage &canvas);
    void loadArrow();
    void click(int tag);
    // A click with Ctrl or Shift goes to the selection; false for a plain one.
    bool selectClick(const QMouseEvent *event);
    void nameControls();
    void updateLinkFocus();
    // Accessible name and description from the texts shown.
    void describe();
    // The interface it answered on and the address marks, one a line.
    void updateToolTip();

    bool m_smallState = false;
    bool m_clickState = false;
    bool m_listed = true;
    LabelSizeCache *m_labelSizes = nullptr;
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
    const PixmapList *m_devImgList = nullptr;
    const PixmapList *m_devImgList16 = nullptr;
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
    const AddressMarkPictures *m_markPictures = nullptr;
};
