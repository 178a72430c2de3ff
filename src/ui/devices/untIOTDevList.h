#pragma once
// The device tiles and the scrolling list that shows them. A tile is the card
// of one entry of the engine's device list: it shows the entry and reports
// clicks; the list is the store.

#include "DeviceList.h"
#include "devices/DeviceFilterModel.h"
#include "devices/DeviceListModel.h"
#include "protocol/untDevParam.h"
#include "widgets/untDraw.h"

#include <QFrame>
#include <QItemSelectionModel>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QScrollArea>


// A link-styled label: menu-highlight colour, underlined while hovered.
// A disabled link is drawn greyed and its clicks fall through as background.
class TKivoLinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TKivoLinkLabel(QWidget *parent = nullptr);
    bool LinkEnabled() const { return FLinkEnabled; }
    void SetLinkEnabled(bool enabled);
    void SetHover(bool hover);
    // Tab reaches the link through its tile while it is enabled and
    // Focusable; the window's own focus chain passes it by.
    void SetFocusable(bool focusable);
    bool Focusable() const { return FFocusable && FLinkEnabled; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateLook();
    bool FLinkEnabled = true;
    bool FHover = false;
    bool FFocusable = false;
};

// The badges of the address marks, handed in by the window that has the
// pictures; without them a badge shows a sign.
struct TAddressMarkPictures
{
    QPixmap conflict;
    QPixmap offSubnet;
};

class TKivo_IOTDev : public QFrame
{
    Q_OBJECT
public:
    static constexpr int TileLeft = 2;
    static constexpr int TileWidth = 273;
    static constexpr int ExpandedHeight = 145;
    static constexpr int CollapsedHeight = 45;

    // Region tags reported with a click.
    enum Tag { TagBack = 0, TagName = 1, TagOpenURL = 2, TagRefresh = 3, TagRestart = 4, TagDelete = 5 };

    // With DeferControls the child controls are made by EnsureControls, when
    // the list box brings the tile into view or something asks for one of
    // them; until then the tile holds its texts alone.
    explicit TKivo_IOTDev(QWidget *parent = nullptr, bool DeferControls = false);
    ~TKivo_IOTDev() override;

    void SetDevImgList(const TImageList *list);
    void SetDevImgList16(const TImageList *list);
    void SetAddressMarkPictures(const TAddressMarkPictures *pictures) { FMarkPictures = pictures; }

    bool ClickState() const { return FClickState; }
    void SetClickState(bool value);
    bool SmallState() const { return FSmallState; }
    void SetSmallState(bool value);
    // Shows the entry: what it does not know shows as "no info".
    void ShowRecord(const DeviceRecord &record);
    const DeviceRecord &Record() const { return FRecord; }
    // The address marks (DeviceListModel::AddressMark flags) and, for a
    // conflict, the other devices on the address as "name (MAC)": a badge
    // on the tile, lines in its tooltip and its description.
    void ShowAddressMarks(int marks, const QStringList &conflictsWith);
    int AddressMarks() const { return FAddressMarks; }
    // The badge; null until a mark was first shown.
    QLabel *AddressMarkBadge() const { return FImg_AddrMark; }

    // The link state code shown: 0 disconnected, 1 connecting, 2 connected,
    // 3 user name or password wrong.
    int StateInfo() const { return int(FRecord.link); }
    // The address as shown ("no info" while none is known).
    QString DevIP() const { return FIPText; }
    bool IsRemote() const { return FRecord.remote; }
    TBuf6 DevMAC() const { return FRecord.macOrZero(); }
    QString DevName() const { return FRecord.nameText(); }
    // The parameter record shown; null until the device sent one.
    const TUDP_Dev_Param_Recd *Parameters() const { return FRecord.parameters ? &*FRecord.parameters : nullptr; }

    int Index = 0;

    // Whether the list shows the tile at all (the filter lets it through);
    // the list box shows only the listed tiles near its view.
    bool Listed() const { return FListed; }
    void SetListed(bool value) { FListed = value; }

    // What Enter does, and what the menu key does, for assistive technology.
    void Press() { click(TagBack); }
    void ShowMenu();

    void EnsureControls();
    bool ControlsMade() const { return FImg_Back != nullptr; }
    // The tile, then the links that Tab reaches now, left to right. The
    // tile leads Tab through them: a tile made late would otherwise need its
    // links moved in the window's focus chain, which costs a walk of the
    // whole chain each time.
    QList<QWidget *> FocusOrder() const;

    // For tests and the list box: the labels as shown.
    QLabel *NameLabel() { EnsureControls(); return FLbl_DevName; }
    QLabel *IOCountLabel() { EnsureControls(); return FLbl_DevIOCount; }
    QLabel *IDLabel() { EnsureControls(); return FLbl_DevID; }
    QLabel *MACLabel() { EnsureControls(); return FLbl_DevMAC; }
    QLabel *TCPStateLabel() { EnsureControls(); return FLbl_TCPState; }
    TKivoLinkLabel *RestartLink() { EnsureControls(); return FLbl_DevReStart; }
    QWidget *TagWidget(int tag);
    // The background image, its canvas drawn for the current state.
    TKivoImage *Background();

    static QString ShortName(const QString &name);

signals:
    void OnIOTDevClick(int ItemIndex, int Tag);
    // A right click or the menu key asks for the tile's actions.
    void OnIOTDevMenu(int ItemIndex, const QPoint &GlobalPos);
    // A click with Ctrl or Shift (Modifiers) asks to change the selection.
    void OnIOTDevSelect(int ItemIndex, Qt::KeyboardModifiers Modifiers);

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
    TKivoLinkLabel *makeLink(int left, int top, int tag, const QString &key);
    TKivoImage *makeImage(int left, int top, int tag);
    // Keeps the text as shown in Shown and puts it on the label, if made.
    void setLabelText(QLabel *label, QString &Shown, const QString &text);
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

    bool FSmallState = false;
    bool FClickState = false;
    bool FListed = true;
    TKivoLinkLabel *FLbl_DevDel = nullptr;
    QLabel *FLbl_TCPState = nullptr;
    QLabel *FLbl_DevName = nullptr;
    TKivoLinkLabel *FLbl_DevOpenURL = nullptr;
    TKivoLinkLabel *FLbl_DevReState = nullptr;
    TKivoLinkLabel *FLbl_DevReStart = nullptr;
    QLabel *FLbl_DevIOCount = nullptr;
    QLabel *FLbl_DevID = nullptr;
    QLabel *FLbl_DevMAC = nullptr;
    QLabel *FLbl_DevDevIP = nullptr;
    QLabel *FLbl_DevIOCount1 = nullptr;
    QLabel *FLbl_DevID1 = nullptr;
    QLabel *FLbl_DevMAC1 = nullptr;
    QLabel *FLbl_DevDevIP1 = nullptr;
    TKivoImage *FImg_Back = nullptr;
    TKivoImage *FImg_DevIco = nullptr;
    TKivoImage *FImg_Arrow = nullptr;
    TKivoImage *FImg_DevIco1 = nullptr;
    TKivoImage *FImg_DevIco2 = nullptr;
    TKivoImage *FImg_DevIco3 = nullptr;
    TKivoImage *FImg_DevIco4 = nullptr;
    const TImageList *FDevImgList = nullptr;
    const TImageList *FDevImgList16 = nullptr;
    // A text the accessible name or description is made of has changed.
    bool FSpeechStale = true;
    // ShowRecord has shown a record: later ones change only what differs.
    bool FRecordShown = false;
    QString FSpokenIPCaption;
    QString FSpokenMACCaption;
    bool FRestartEnabled = true;
    // The value texts as shown, kept also while the labels are not made.
    QString FNameText;
    QString FIOCountText;
    QString FIDText;
    QString FMACText;
    QString FIPText;
    QString FStateText;
    DeviceRecord FRecord;
    int FAddressMarks = 0;
    QStringList FConflictsWith;
    // The marks' lines as shown, and their texts as looked up once.
    QString FAddressMarkText;
    QString FConflictTemplate;
    QString FOffSubnetText;
    QLabel *FImg_AddrMark = nullptr;
    const TAddressMarkPictures *FMarkPictures = nullptr;
};
using PKivo_IOTDev = TKivo_IOTDev *;

// The view of a device list: one tile per row of its model, stacked, those
// the filter leaves out taken out of the stack. Only the tiles in and near
// the view are shown widgets, so a long list costs little to show, scroll
// and filter. Arrow keys move the selection from tile to
// tile, Enter selects as a click does, Delete and the menu key offer the
// tile's actions.
class TKivo_IOTScrollBox : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int Gap = 2;

    // Shows the entries of devices and follows their changes.
    explicit TKivo_IOTScrollBox(DeviceList &devices, QWidget *parent = nullptr);
    ~TKivo_IOTScrollBox() override;

    DeviceList &Devices() const { return FModel.devices(); }
    DeviceListModel &Model() { return FModel; }
    DeviceFilterModel &Filter() { return FFilter; }
    QItemSelectionModel &Selection() { return FSelection; }
    PKivo_IOTDev FGet(int Index) const;
    int Count() const { return int(FIOTDevList.size()); }
    // Tiles the filter lets through.
    int ShownCount() const;
    // Tiles that are shown widgets now: the listed ones in and near the view.
    int ShownWidgetCount() const;
    int NowIOTDevIndex() const { return FNowIOTDevIndex; }

    QString FilterText() const { return FFilter.filterText(); }
    void SetFilterText(const QString &text);
    // Selects the tile, gives it the focus and scrolls it into view.
    void FocusTile(int Index);
    // The next tile the filter lets through, from Index in steps of step; -1 for none.
    int NextShownTile(int Index, int step = 1) const;
    // The tile that holds the focus, else the selected one; -1 for none.
    int FocusedTileIndex() const;
    void ShowTileMenu(int ItemIndex, const QPoint &GlobalPos);

    // Several tiles may be selected (Ctrl+click, Shift+click, Shift with the
    // moving keys, Ctrl+A); a plain click or key selects one as before.
    void SelectAllShown();
    // The ids of the selected devices the filter shows, in list order.
    QList<quint64> SelectedIds() const;

    const TImageList *IOTImgList_Dev = nullptr;
    const TImageList *IOTImgList_Dev16 = nullptr;
    // The badges every tile shows its address marks with.
    TAddressMarkPictures AddressMarkPictures;

    // The tiles' parent inside the scroll area.
    QWidget *Content() const { return FContent; }

signals:
    void OnIOTDevClick(int ItemIndex, int Tag);
    // The tile menu's "Apply settings..." for these devices.
    void BatchSettingsRequested(const QList<quint64> &Ids);

public slots:
    void TileClick(int ItemIndex, int Tag);
    // A Ctrl+click toggles the tile, a Shift+click selects up to it.
    void TileSelectClick(int ItemIndex, Qt::KeyboardModifiers Modifiers);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rowsAdded(int first, int last);
    void rowsChanged(int first, int last);
    void rowsGone(int first, int last);
    void selectRow(int Index);
    void selectRange(int Index);
    void showSelection(const QItemSelection &selected, const QItemSelection &deselected);
    // Lists the tile or not as the filter says; true when that changed.
    bool applyFilter(int Index);
    int pageFrom(int Index, int direction) const;
    void IOT_Add(int Index);
    void IOT_Clear();
    void DelItem(int Item);
    void relay();
    void renumber();
    void fitContent();
    QRect visibleContent() const;
    // Shows the listed tiles in and near the view (and the one with the
    // focus), hides the others, and makes the controls of those shown.
    void showTilesInView();

    DeviceListModel FModel;
    DeviceFilterModel FFilter;
    QItemSelectionModel FSelection;
    QList<PKivo_IOTDev> FIOTDevList;
    int FNowIOTDevIndex = 0;
    // Where a Shift selection starts.
    int FAnchorIndex = 0;
    QWidget *FContent = nullptr;
};
