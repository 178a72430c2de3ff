#pragma once
// The device tiles and the scrolling list that shows them. A tile is the card
// of one entry of the engine's device list: it shows the entry and reports
// clicks; the list is the store.

#include "DeviceList.h"
#include "devices/DeviceFilterModel.h"
#include "devices/DeviceListModel.h"
#include "protocol/DeviceParamRecord.h"
#include "widgets/CanvasWidget.h"

#include <QFrame>
#include <QItemSelectionModel>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QScrollArea>


// A link-styled label: menu-highlight colour, underlined while hovered.
// A disabled link is drawn greyed and its clicks fall through as background.
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LinkLabel(QWidget *parent = nullptr);
    bool linkEnabled() const { return m_linkEnabled; }
    void setLinkEnabled(bool enabled);
    void setHover(bool hover);
    // Tab reaches the link through its tile while it is enabled and
    // Focusable; the window's own focus chain passes it by.
    void setFocusable(bool focusable);
    bool focusable() const { return m_focusable && m_linkEnabled; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateLook();
    bool m_linkEnabled = true;
    bool m_hover = false;
    bool m_focusable = false;
};

// The badges of the address marks, handed in by the window that has the
// pictures; without them a badge shows a sign.
struct AddressMarkPictures
{
    QPixmap conflict;
    QPixmap offSubnet;
};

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
    // them; until then the tile holds its texts alone.
    explicit DeviceTile(QWidget *parent = nullptr, bool deferControls = false);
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

// The view of a device list: one tile per row of its model, stacked, those
// the filter leaves out taken out of the stack. Only the tiles in and near
// the view are shown widgets, so a long list costs little to show, scroll
// and filter. Arrow keys move the selection from tile to
// tile, Enter selects as a click does, Delete and the menu key offer the
// tile's actions.
class DeviceListView : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int Gap = 2;

    // Shows the entries of devices and follows their changes.
    explicit DeviceListView(DeviceList &devices, QWidget *parent = nullptr);
    ~DeviceListView() override;

    DeviceList &devices() const { return m_model.devices(); }
    DeviceListModel &model() { return m_model; }
    DeviceFilterModel &filter() { return m_filter; }
    QItemSelectionModel &selection() { return m_selection; }
    DeviceTile *fGet(int index) const;
    int count() const { return int(m_iotDevList.size()); }
    // Tiles the filter lets through.
    int shownCount() const;
    // Tiles that are shown widgets now: the listed ones in and near the view.
    int shownWidgetCount() const;
    int nowIotDevIndex() const { return m_nowIotDevIndex; }

    QString filterText() const { return m_filter.filterText(); }
    void setFilterText(const QString &text);
    // Selects the tile, gives it the focus and scrolls it into view.
    void focusTile(int index);
    // The next tile the filter lets through, from Index in steps of step; -1 for none.
    int nextShownTile(int index, int step = 1) const;
    // The tile that holds the focus, else the selected one; -1 for none.
    int focusedTileIndex() const;
    void showTileMenu(int itemIndex, const QPoint &globalPos);

    // Several tiles may be selected (Ctrl+click, Shift+click, Shift with the
    // moving keys, Ctrl+A); a plain click or key selects one as before.
    void selectAllShown();
    // The ids of the selected devices the filter shows, in list order.
    QList<quint64> selectedIds() const;

    const PixmapList *m_devicePixmaps = nullptr;
    const PixmapList *m_rowPixmaps = nullptr;
    // The badges every tile shows its address marks with.
    AddressMarkPictures m_addressMarkPictures;

    // The tiles' parent inside the scroll area.
    QWidget *content() const { return m_content; }

signals:
    void onIotDevClick(int itemIndex, int tag);
    // The tile menu's "Apply settings..." for these devices.
    void batchSettingsRequested(const QList<quint64> &ids);

public slots:
    void tileClick(int itemIndex, int tag);
    // A Ctrl+click toggles the tile, a Shift+click selects up to it.
    void tileSelectClick(int itemIndex, Qt::KeyboardModifiers modifiers);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rowsAdded(int first, int last);
    void rowsChanged(int first, int last);
    void rowsGone(int first, int last);
    void selectRow(int index);
    void selectRange(int index);
    void showSelection(const QItemSelection &selected, const QItemSelection &deselected);
    // Lists the tile or not as the filter says; true when that changed.
    bool applyFilter(int index);
    int pageFrom(int index, int direction) const;
    void iotAdd(int index);
    void iotClear();
    void delItem(int item);
    void relay();
    void renumber();
    void fitContent();
    QRect visibleContent() const;
    // Shows the listed tiles in and near the view (and the one with the
    // focus), hides the others, and makes the controls of those shown.
    void showTilesInView();

    DeviceListModel m_model;
    DeviceFilterModel m_filter;
    QItemSelectionModel m_selection;
    QList<DeviceTile *> m_iotDevList;
    int m_nowIotDevIndex = 0;
    // Where a Shift selection starts.
    int m_anchorIndex = 0;
    QWidget *m_content = nullptr;
};
