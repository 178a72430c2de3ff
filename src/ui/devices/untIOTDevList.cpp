#include "untIOTDevList.h"

#include "devices/TileAccessible.h"
#include "session/ProgramTexts.h"
#include "widgets/untAccess.h"
#include "widgets/untControls.h"

#include <QApplication>

#include <algorithm>
#include <optional>
#include <tuple>
#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

const char TagProperty[] = "kivoTag";
constexpr int SeparatorFromBottom = 27;

// The keys that press a focused tile or link, as they press a button.
bool IsPressKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

// Sizes a label to its text as adjustSize() does. Laying a text out is the
// dearest part of building a tile, and most texts (captions, links, the
// no-info and state texts) are the same on every tile, so each size is
// measured once per kind of label, screen resolution, font and text.
struct TLabelKey
{
    const QMetaObject *Kind;
    int Dpi;
    QFont Font;
    QString Text;
    bool operator==(const TLabelKey &other) const
    {
        return Kind == other.Kind && Dpi == other.Dpi && Text == other.Text && Font == other.Font;
    }
};

size_t qHash(const TLabelKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.Kind, key.Dpi, key.Font, key.Text);
}

void fitLabel(QLabel *label)
{
    label->ensurePolished();
    // Only plain one-line labels without frame, margin or indent, as on the
    // tiles; anything else is measured each time.
    if (label->textFormat() != Qt::PlainText || label->wordWrap() || label->margin() != 0 || label->indent() != -1
        || label->frameWidth() != 0 || !label->contentsMargins().isNull()) {
        label->adjustSize();
        return;
    }
    static QHash<TLabelKey, QSize> sizes;
    TLabelKey key{label->metaObject(), label->logicalDpiY(), label->font(), label->text()};
    if (const auto it = sizes.constFind(key); it != sizes.cend()) {
        label->resize(*it);
        return;
    }
    label->adjustSize();
    if (sizes.size() >= 4096)
        sizes.clear();
    sizes.insert(std::move(key), label->size());
}

} // namespace

TKivoLinkLabel::TKivoLinkLabel(QWidget *parent) : QLabel(parent)
{
    setFont(CardFont(9, false));
    updateLook();
}

void TKivoLinkLabel::SetLinkEnabled(bool enabled)
{
    FLinkEnabled = enabled;
    if (!enabled)
        FHover = false;
    updateLook();
}

void TKivoLinkLabel::SetHover(bool hover)
{
    FHover = hover && FLinkEnabled;
    updateLook();
}

void TKivoLinkLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // Setting the same colours again sends no further change.
    if (IsPaletteChange(event))
        updateLook();
}

void TKivoLinkLabel::updateLook()
{
    QFont f = font();
    f.setUnderline(FHover);
    setFont(f);
    QPalette pal = palette();
    const QColor colour =
        ColorScheme::current().color(FLinkEnabled ? ColorScheme::Role::Link : ColorScheme::Role::DisabledLink);
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
    setCursor(FLinkEnabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TKivoLinkLabel::SetFocusable(bool focusable)
{
    // Tab alone, led by the tile: a mouse click keeps the focus where it was.
    FFocusable = focusable;
}

TKivo_IOTDev::TKivo_IOTDev(QWidget *parent, bool DeferControls) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    SchemeFill::attach(this, ColorScheme::Role::Surface);
    setGeometry(TileLeft, 0, TileWidth, ExpandedHeight);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab; Enter or Space selects it as a click does.
    setFocusPolicy(Qt::TabFocus);

    const QString none = LangText(QStringLiteral("lang_Hint_Noinfo"));
    FNameText = LangText(QStringLiteral("lang_Lbl_DevName"));
    FIOCountText = none;
    FIDText = none;
    FMACText = none;
    FIPText = none;
    FStateText = LangText(QStringLiteral("lang_Hint_TCPDisConnect"));
    if (!DeferControls)
        EnsureControls();
}

void TKivo_IOTDev::EnsureControls()
{
    if (FImg_Back)
        return;
    FImg_Back = makeImage(0, 0, TagBack);
    FImg_Back->resize(size());
    // Drawn when it is next painted or looked at: a list of hundreds of
    // tiles draws only those that come into view.
    FImg_Back->setCanvasDrawer([this](QImage &canvas) { paintBackground(canvas); });
    FImg_DevIco = makeImage(8, 10, TagBack);
    FImg_Arrow = makeImage(235, 10, TagName);
    FLbl_DevName = makeLabel(38, 12, 12, true, TagName, FNameText);

    FImg_DevIco1 = makeImage(37, 45, TagBack);
    FLbl_DevIOCount1 = makeLabel(56, 45, 9, false, TagBack, LangText(QStringLiteral("lang_Lbl_IOCount")));
    FLbl_DevIOCount = makeLabel(136, 45, 9, false, TagBack, FIOCountText);
    FImg_DevIco2 = makeImage(37, 63, TagBack);
    FLbl_DevID1 = makeLabel(56, 63, 9, false, TagBack, LangText(QStringLiteral("lang_Lbl_DevID")));
    FLbl_DevID = makeLabel(136, 63, 9, false, TagBack, FIDText);
    FImg_DevIco3 = makeImage(37, 80, TagBack);
    FLbl_DevMAC1 = makeLabel(56, 81, 9, false, TagBack, LangText(QStringLiteral("lang_Lbl_DevMAC")));
    FLbl_DevMAC = makeLabel(136, 81, 9, false, TagBack, FMACText);
    FImg_DevIco4 = makeImage(37, 99, TagBack);
    FLbl_DevDevIP1 = makeLabel(56, 99, 9, false, TagBack, LangText(QStringLiteral("lang_Lbl_DevIP")));
    FLbl_DevDevIP = makeLabel(136, 99, 9, false, TagBack, FIPText);

    FLbl_TCPState = makeLabel(10, 123, 9, false, TagBack, FStateText);
    FLbl_DevDel = makeLink(83, 123, TagDelete, QStringLiteral("lang_Lbl_DevDevDel"));
    FLbl_DevOpenURL = makeLink(115, 123, TagOpenURL, QStringLiteral("lang_Lbl_DevWebsite"));
    FLbl_DevReState = makeLink(170, 123, TagRefresh, QStringLiteral("lang_Lbl_DevRefresh"));
    FLbl_DevReStart = makeLink(225, 123, TagRestart, QStringLiteral("lang_Lbl_DevRestart"));
    if (!FRestartEnabled)
        FLbl_DevReStart->SetLinkEnabled(false);
    nameControls();
    updateLinkFocus();
    FSpeechStale = true;
    describe();

    FImg_Back->lower();
    if (FImg_AddrMark)
        FImg_AddrMark->raise();
    showPictures();
    drawBackground();
    // Made after the tile was shown: children do not show themselves then.
    if (isVisible()) {
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->show();
    }
}

TKivo_IOTDev::~TKivo_IOTDev() = default;

void TKivo_IOTDev::nameControls()
{
    const std::pair<QWidget *, const char *> names[] = {
        {FImg_Back, "FImg_Back"}, {FImg_DevIco, "FImg_DevIco"}, {FImg_Arrow, "FImg_Arrow"},
        {FLbl_DevName, "FLbl_DevName"}, {FImg_DevIco1, "FImg_DevIco1"}, {FLbl_DevIOCount1, "FLbl_DevIOCount1"},
        {FLbl_DevIOCount, "FLbl_DevIOCount"}, {FImg_DevIco2, "FImg_DevIco2"}, {FLbl_DevID1, "FLbl_DevID1"},
        {FLbl_DevID, "FLbl_DevID"}, {FImg_DevIco3, "FImg_DevIco3"}, {FLbl_DevMAC1, "FLbl_DevMAC1"},
        {FLbl_DevMAC, "FLbl_DevMAC"}, {FImg_DevIco4, "FImg_DevIco4"}, {FLbl_DevDevIP1, "FLbl_DevDevIP1"},
        {FLbl_DevDevIP, "FLbl_DevDevIP"}, {FLbl_TCPState, "FLbl_TCPState"}, {FLbl_DevDel, "FLbl_DevDel"},
        {FLbl_DevOpenURL, "FLbl_DevOpenURL"}, {FLbl_DevReState, "FLbl_DevReState"},
        {FLbl_DevReStart, "FLbl_DevReStart"}};
    for (const auto &[widget, name] : names)
        widget->setObjectName(QLatin1String(name));
}

void TKivo_IOTDev::updateLinkFocus()
{
    if (!FLbl_DevDel)
        return;
    // The links of a collapsed tile are cut off: out of reach for Tab too.
    for (TKivoLinkLabel *link : {FLbl_DevDel, FLbl_DevOpenURL, FLbl_DevReState, FLbl_DevReStart})
        link->SetFocusable(!FSmallState);
}

QList<QWidget *> TKivo_IOTDev::FocusOrder() const
{
    QList<QWidget *> order{const_cast<TKivo_IOTDev *>(this)};
    if (FLbl_DevDel) {
        for (TKivoLinkLabel *link : {FLbl_DevDel, FLbl_DevOpenURL, FLbl_DevReState, FLbl_DevReStart})
            if (link->Focusable())
                order.append(link);
    }
    return order;
}

void TKivo_IOTDev::describe()
{
    // Name, where the device is and its link, as the tile shows them. Most
    // records change none of these: the texts are built only when one did.
    if (!FSpeechStale)
        return;
    FSpeechStale = false;
    const QString name = FRecord.name ? UntilFirstZero(*FRecord.name) : FNameText;
    // The captions are looked up and made speakable once a tile.
    if (FSpokenIPCaption.isNull()) {
        FSpokenIPCaption = SpokenCaption(LangText(QStringLiteral("lang_Lbl_DevIP")));
        FSpokenMACCaption = SpokenCaption(LangText(QStringLiteral("lang_Lbl_DevMAC")));
    }
    QString where = FSpokenIPCaption + QLatin1Char(' ') + FIPText + QStringLiteral(", ") + FSpokenMACCaption
                    + QLatin1Char(' ') + FMACText.trimmed() + QStringLiteral(", ") + FStateText;
    if (FAddressMarks != DeviceListModel::NoMark)
        where += QStringLiteral(", ") + QString(FAddressMarkText).replace(QLatin1Char('\n'), QStringLiteral(", "));
    SetAccessibleTexts(this, name, where);
    if (!FLbl_DevDel)
        return;
    for (TKivoLinkLabel *link : {FLbl_DevDel, FLbl_DevOpenURL, FLbl_DevReState, FLbl_DevReStart})
        SetAccessibleTexts(link, link->text(), name);
}

QLabel *TKivo_IOTDev::makeLabel(int left, int top, int pointSize, bool bold, int tag, const QString &text)
{
    auto *label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setFont(CardFont(pointSize, bold));
    label->setGeometry(left, top, 185, 16);
    label->setProperty(TagProperty, tag);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
    label->setText(text);
    fitLabel(label);
    return label;
}

TKivoLinkLabel *TKivo_IOTDev::makeLink(int left, int top, int tag, const QString &key)
{
    auto *link = new TKivoLinkLabel(this);
    link->setTextFormat(Qt::PlainText);
    link->setGeometry(left, top, 185, 16);
    link->setProperty(TagProperty, tag);
    link->installEventFilter(this);
    link->setText(LangText(key));
    fitLabel(link);
    return link;
}

TKivoImage *TKivo_IOTDev::makeImage(int left, int top, int tag)
{
    auto *image = new TKivoImage(this);
    image->setGeometry(left, top, 24, 24);
    image->setProperty(TagProperty, tag);
    image->setCursor(Qt::PointingHandCursor);
    image->installEventFilter(this);
    return image;
}

void TKivo_IOTDev::setLabelText(QLabel *label, QString &shown, const QString &text)
{
    // A byte field shows up to its first zero character.
    QString next = UntilFirstZero(text);
    // A record shows again whole; most of its texts stay as they are.
    if (next == shown && (!label || label->text() == shown))
        return;
    shown = std::move(next);
    FSpeechStale = true;
    if (label) {
        label->setText(shown);
        fitLabel(label);
    }
}

QWidget *TKivo_IOTDev::TagWidget(int tag)
{
    EnsureControls();
    switch (tag) {
    case TagName: return FLbl_DevName;
    case TagOpenURL: return FLbl_DevOpenURL;
    case TagRefresh: return FLbl_DevReState;
    case TagRestart: return FLbl_DevReStart;
    case TagDelete: return FLbl_DevDel;
    default: return FImg_Back;
    }
}

void TKivo_IOTDev::SetDevImgList(const TImageList *list)
{
    FDevImgList = list;
    showPictures();
}

void TKivo_IOTDev::SetDevImgList16(const TImageList *list)
{
    FDevImgList16 = list;
    showPictures();
}

void TKivo_IOTDev::showPictures()
{
    if (!FImg_Back)
        return;
    if (FDevImgList) {
        FImg_DevIco->setPicture(ImgListBitmap(*FDevImgList, 0));
        loadArrow();
    }
    if (FDevImgList16) {
        FImg_DevIco1->setPicture(ImgListBitmap(*FDevImgList16, 0));
        FImg_DevIco2->setPicture(ImgListBitmap(*FDevImgList16, 1));
        FImg_DevIco3->setPicture(ImgListBitmap(*FDevImgList16, 2));
        FImg_DevIco4->setPicture(ImgListBitmap(*FDevImgList16, 3));
    }
}

void TKivo_IOTDev::loadArrow()
{
    if (FDevImgList && FImg_Arrow)
        FImg_Arrow->setPicture(ImgListBitmap(*FDevImgList, FSmallState ? 1 : 2));
}

void TKivo_IOTDev::SetClickState(bool value)
{
    FClickState = value;
    drawBackground();
}

void TKivo_IOTDev::SetSmallState(bool value)
{
    FSmallState = value;
    loadArrow();
    updateLinkFocus();
    resize(width(), value ? CollapsedHeight : ExpandedHeight);
    drawBackground();
}

QString TKivo_IOTDev::ShortName(const QString &name)
{
    return name.size() > 18 ? name.left(16) + QStringLiteral("...") : name;
}

namespace {

// What the counts and ID labels show of a record.
std::optional<std::tuple<quint8, quint8, quint8, quint16>> ShownParameters(const DeviceRecord &record)
{
    if (!record.parameters)
        return std::nullopt;
    const TUDP_Dev_Param_Recd &p = *record.parameters;
    return std::tuple(p.OutputMax, p.InputMax, p.PwmMax, p.deviceId());
}

} // namespace

void TKivo_IOTDev::ShowRecord(const DeviceRecord &record)
{
    // A device sends its record again and again, mostly unchanged: a text is
    // made only when what it is made from changed.
    const bool all = !FRecordShown;
    FRecordShown = true;
    const bool nameChanged = all || record.name != FRecord.name || record.remote != FRecord.remote;
    const bool parametersChanged = all || ShownParameters(record) != ShownParameters(FRecord);
    const bool macChanged = all || record.mac != FRecord.mac;
    const bool addressChanged = all || record.address != FRecord.address;
    const bool linkChanged = all || record.link != FRecord.link;
    const bool interfaceChanged = all || record.interfaceName != FRecord.interfaceName;
    // The full name is spoken, also where the label shortens it.
    if (record.name != FRecord.name)
        FSpeechStale = true;
    FRecord = record;
    // A device added by address cannot be restarted by a frame.
    if (FRestartEnabled != !record.remote) {
        FRestartEnabled = !record.remote;
        if (FLbl_DevReStart) {
            FLbl_DevReStart->SetLinkEnabled(FRestartEnabled);
            updateLinkFocus();
        }
    }
    const auto none = [] { return LangText(QStringLiteral("lang_Hint_Noinfo")); };
    // A LAN device without a name yet keeps the caption; a remote one shows
    // that nothing is known.
    if (nameChanged) {
        setLabelText(FLbl_DevName, FNameText,
                     record.name    ? ShortName(*record.name)
                     : record.remote ? none()
                                     : LangText(QStringLiteral("lang_Lbl_DevName")));
    }
    if (parametersChanged) {
        setLabelText(FLbl_DevIOCount, FIOCountText, record.parameters ? record.parameters->countsText() : none());
        setLabelText(FLbl_DevID, FIDText,
                     record.parameters ? QString::number(record.parameters->deviceId()) : none());
    }
    if (macChanged)
        setLabelText(FLbl_DevMAC, FMACText, record.mac ? MACToStr(*record.mac) : none());
    if (addressChanged)
        setLabelText(FLbl_DevDevIP, FIPText, record.address ? *record.address : none());
    if (interfaceChanged)
        updateToolTip();
    static const char *const keys[] = {"lang_Hint_TCPDisConnect", "lang_Hint_TCPConnecting",
                                       "lang_Hint_TCPConnect", "lang_Hint_UsrPSDErr"};
    const int state = int(record.link);
    if (linkChanged && state >= 0 && state < 4)
        setLabelText(FLbl_TCPState, FStateText, LangText(QString::fromLatin1(keys[state])));
    describe();
}

void TKivo_IOTDev::ShowAddressMarks(int marks, const QStringList &conflictsWith)
{
    if (marks == FAddressMarks && conflictsWith == FConflictsWith)
        return;
    // A flood of records can flip a mark with every one: the texts are
    // looked up once a tile.
    if (marks != DeviceListModel::NoMark && FConflictTemplate.isNull()) {
        FConflictTemplate = LangText(QStringLiteral("lang_Hint_AddrConflict"));
        FOffSubnetText = LangText(QStringLiteral("lang_Hint_AddrOffSubnet"));
    }
    const int badgeBefore = FAddressMarks & DeviceListModel::ConflictMark ? 2 : FAddressMarks ? 1 : 0;
    FAddressMarks = marks;
    FConflictsWith = conflictsWith;
    QStringList lines;
    if (marks & DeviceListModel::ConflictMark)
        lines << FConflictTemplate.arg(conflictsWith.join(QStringLiteral(", ")));
    if (marks & DeviceListModel::OffSubnetMark)
        lines << FOffSubnetText;
    FAddressMarkText = lines.join(QLatin1Char('\n'));
    FSpeechStale = true;
    if (marks != DeviceListModel::NoMark && !FImg_AddrMark) {
        // Made for the few tiles that need one; a click on it is the tile's.
        FImg_AddrMark = new QLabel(this);
        FImg_AddrMark->setObjectName(QStringLiteral("FImg_AddrMark"));
        FImg_AddrMark->setGeometry(216, 14, 16, 16);
        FImg_AddrMark->setProperty(TagProperty, int(TagBack));
        FImg_AddrMark->setCursor(Qt::PointingHandCursor);
        FImg_AddrMark->installEventFilter(this);
    }
    if (FImg_AddrMark) {
        // A conflict outweighs the milder mark.
        const bool conflict = marks & DeviceListModel::ConflictMark;
        const int badge = conflict ? 2 : marks ? 1 : 0;
        if (badge != 0 && badge != badgeBefore) {
            const QPixmap picture = !FMarkPictures ? QPixmap()
                                    : conflict     ? FMarkPictures->conflict
                                                   : FMarkPictures->offSubnet;
            if (!picture.isNull())
                FImg_AddrMark->setPixmap(picture);
            else
                FImg_AddrMark->setText(conflict ? QStringLiteral("!") : QStringLiteral("i"));
            FImg_AddrMark->setProperty("addressMark",
                                       conflict ? QStringLiteral("conflict") : QStringLiteral("offSubnet"));
            FImg_AddrMark->raise();
        }
        if (badge != 0) {
            SetAccessibleTexts(FImg_AddrMark, FAddressMarkText);
            FImg_AddrMark->setToolTip(FAddressMarkText);
        }
        FImg_AddrMark->setVisible(badge != 0);
    }
    updateToolTip();
    describe();
}

void TKivo_IOTDev::updateToolTip()
{
    // On a PC with several networks this tells which one the device is on.
    QString tip = FRecord.interfaceName ? LangText(QStringLiteral("lang_Hint_Interface")).arg(*FRecord.interfaceName)
                                        : QString();
    if (FAddressMarks != DeviceListModel::NoMark)
        tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + FAddressMarkText;
    if (tip != toolTip())
        setToolTip(tip);
}

void TKivo_IOTDev::drawBackground()
{
    if (!FImg_Back)
        return;
    FImg_Back->resize(size());
    FImg_Back->invalidateCanvas();
}

void TKivo_IOTDev::paintBackground(QImage &canvas)
{
    const ColorScheme scheme = ColorScheme::current();
    const QColor frame = scheme.color(ColorScheme::Role::TileFrame);
    DrawFrame(canvas, width() - 1, height() - 1,
              scheme.color(FClickState ? ColorScheme::Role::TileSelected : ColorScheme::Role::Surface), frame);
    if (!FSmallState)
        DrawDotLine(canvas, 0, height() - SeparatorFromBottom, width(), height() - SeparatorFromBottom, frame);
    if (hasFocus()) {
        // The keyboard's place in the list: a ring inside the frame.
        QPainter painter(&canvas);
        QPen pen(palette().color(QPalette::Highlight), 2);
        painter.setPen(pen);
        painter.drawRect(QRectF(2, 2, width() - 5, height() - 5));
    }
}

void TKivo_IOTDev::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (IsPaletteChange(event))
        drawBackground();
}

TKivoImage *TKivo_IOTDev::Background()
{
    EnsureControls();
    return FImg_Back;
}

void TKivo_IOTDev::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (FImg_Back && FImg_Back->size() != size())
        drawBackground();
}

void TKivo_IOTDev::click(int tag)
{
    emit OnIOTDevClick(Index, tag);
}

bool TKivo_IOTDev::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->parent() != this)
        return QFrame::eventFilter(watched, event);
    auto *link = qobject_cast<TKivoLinkLabel *>(widget);
    if (link && IsPressKey(event) && link->LinkEnabled()) {
        click(widget->property(TagProperty).toInt());
        return true;
    }
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // A focused link looks as under the mouse.
        if (link)
            link->SetHover(event->type() == QEvent::FocusIn);
        break;
    case QEvent::Enter:
        if (link)
            link->SetHover(true);
        break;
    case QEvent::Leave:
        if (link)
            link->SetHover(false);
        break;
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton && widget->rect().contains(me->position().toPoint())) {
            if (selectClick(me))
                return true;
            // A disabled link is not there for the mouse: the click is the background's.
            const int tag = (link && !link->LinkEnabled()) ? int(TagBack) : widget->property(TagProperty).toInt();
            click(tag);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void TKivo_IOTDev::paintEvent(QPaintEvent *event)
{
    // A tile painted before anything made its controls makes them next.
    if (!ControlsMade())
        QMetaObject::invokeMethod(this, &TKivo_IOTDev::EnsureControls, Qt::QueuedConnection);
    QFrame::paintEvent(event);
}

void TKivo_IOTDev::keyPressEvent(QKeyEvent *event)
{
    const bool remove = event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier;
    if (!remove && !IsPressKey(event)) {
        // Arrows and the like move through the list: the list box takes them.
        QFrame::keyPressEvent(event);
        return;
    }
    // The list box takes the focus on a click; a key keeps it where it was,
    // on the tile or its link, while they are still shown.
    const QPointer<QWidget> had(QApplication::focusWidget());
    click(remove ? TagDelete : TagBack);
    if (had && had->isVisible() && had->window() == window() && (had == this || isAncestorOf(had)))
        had->setFocus(Qt::OtherFocusReason);
}

void TKivo_IOTDev::contextMenuEvent(QContextMenuEvent *event)
{
    // From the menu key the menu opens over the tile, not at the mouse.
    if (event->reason() == QContextMenuEvent::Keyboard)
        ShowMenu();
    else
        emit OnIOTDevMenu(Index, event->globalPos());
    event->accept();
}

void TKivo_IOTDev::ShowMenu()
{
    emit OnIOTDevMenu(Index, mapToGlobal(QPoint(38, 30)));
}

void TKivo_IOTDev::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    drawBackground();
}

void TKivo_IOTDev::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    drawBackground();
}

bool TKivo_IOTDev::focusNextPrevChild(bool next)
{
    const QList<QWidget *> stops = FocusOrder();
    const int at = int(stops.indexOf(QApplication::focusWidget()));
    const int to = at + (next ? 1 : -1);
    if (at >= 0 && to >= 0 && to < stops.size()) {
        stops.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    if (at <= 0 || !next)
        return QFrame::focusNextPrevChild(next);
    // Past the last link: on with what follows the tile in the window.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) || w->window() != window())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QFrame::focusNextPrevChild(next);
}

bool TKivo_IOTDev::selectClick(const QMouseEvent *event)
{
    // With Ctrl or Shift a click changes the selection and connects nothing.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (!mods)
        return false;
    emit OnIOTDevSelect(Index, mods);
    return true;
}

void TKivo_IOTDev::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !selectClick(event))
        click(TagBack);
    QFrame::mouseReleaseEvent(event);
}

TKivo_IOTScrollBox::TKivo_IOTScrollBox(DeviceList &devices, QWidget *parent)
    : QScrollArea(parent), FModel(devices), FSelection(&FModel)
{
    TileAccessible::install();
    setGeometry(12, 12, 295, 530);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    SchemeFill::attach(this, ColorScheme::Role::Surface);
    setAutoFillBackground(true);
    FContent = new QWidget;
    FContent->setAutoFillBackground(true);
    SchemeFill::attach(FContent, ColorScheme::Role::Surface);
    FContent->resize(295, Gap);
    setWidget(FContent);
    SchemeFill::attach(viewport(), ColorScheme::Role::Surface);
    verticalScrollBar()->setTracking(true);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TKivo_IOTScrollBox::showTilesInView);

    // The filter follows the model before the tiles do, so a new tile
    // already knows whether it is shown.
    FFilter.setSourceModel(&FModel);
    connect(&FModel, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsAdded(first, last); });
    connect(&FModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) { rowsChanged(from.row(), to.row()); });
    connect(&FModel, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { rowsGone(first, last); });
    connect(&FModel, &QAbstractItemModel::modelReset, this, &TKivo_IOTScrollBox::IOT_Clear);
    connect(&FSelection, &QItemSelectionModel::selectionChanged, this, &TKivo_IOTScrollBox::showSelection);
    rowsAdded(0, FModel.rowCount() - 1);
}

TKivo_IOTScrollBox::~TKivo_IOTScrollBox()
{
    // The tiles are children of the content widget and go with it.
    FIOTDevList.clear();
}

void TKivo_IOTScrollBox::rowsAdded(int first, int last)
{
    for (int row = first; row <= last; ++row)
        IOT_Add(row);
}

void TKivo_IOTScrollBox::rowsChanged(int first, int last)
{
    bool shownChanged = false;
    for (int row = first; row <= last; ++row) {
        PKivo_IOTDev tile = FGet(row);
        if (!tile)
            continue;
        tile->ShowRecord(FModel.record(row));
        tile->ShowAddressMarks(FModel.marksOf(row), FModel.conflictsWith(row));
        // A new name or address can take a tile into the filter or out.
        shownChanged = applyFilter(row) || shownChanged;
    }
    if (shownChanged)
        relay();
}

void TKivo_IOTScrollBox::rowsGone(int first, int last)
{
    for (int row = last; row >= first; --row)
        DelItem(row);
}

void TKivo_IOTScrollBox::IOT_Add(int Index)
{
    // Entries are only ever appended.
    Q_ASSERT(Index == Count());
    // The tile's controls are made once it comes into view.
    auto *tile = new TKivo_IOTDev(FContent, true);
    tile->SetAddressMarkPictures(&AddressMarkPictures);
    tile->ShowRecord(FModel.record(Index));
    tile->ShowAddressMarks(FModel.marksOf(Index), FModel.conflictsWith(Index));
    int top = Gap;
    for (qsizetype i = FIOTDevList.size() - 1; i >= 0; --i) {
        if (FIOTDevList.at(i)->Listed()) {
            top = FIOTDevList.at(i)->geometry().bottom() + 1 + Gap;
            break;
        }
    }
    tile->move(TKivo_IOTDev::TileLeft, top);
    tile->Index = Count();
    tile->setObjectName(QStringLiteral("IOTDev_%1").arg(tile->Index));
    connect(tile, &TKivo_IOTDev::OnIOTDevClick, this, &TKivo_IOTScrollBox::TileClick);
    connect(tile, &TKivo_IOTDev::OnIOTDevMenu, this, &TKivo_IOTScrollBox::ShowTileMenu);
    connect(tile, &TKivo_IOTDev::OnIOTDevSelect, this, &TKivo_IOTScrollBox::TileSelectClick);
    tile->SetDevImgList(IOTImgList_Dev);
    tile->SetDevImgList16(IOTImgList_Dev16);
    FIOTDevList.append(tile);
    tile->SetListed(FFilter.acceptsSourceRow(Index));
    // Hidden on purpose, so that showing the window does not show it.
    const bool inView = tile->Listed() && tile->geometry().intersects(visibleContent());
    if (inView)
        tile->EnsureControls();
    tile->setVisible(inView);
    fitContent();
}

void TKivo_IOTScrollBox::IOT_Clear()
{
    const QList<PKivo_IOTDev> tiles = std::exchange(FIOTDevList, {});
    for (PKivo_IOTDev tile : tiles) {
        // Deferred: the clear may run inside a handler of one of these tiles.
        tile->hide();
        tile->deleteLater();
    }
    fitContent();
}

void TKivo_IOTScrollBox::DelItem(int Item)
{
    if (Item < 0 || Item >= Count())
        return;
    PKivo_IOTDev tile = FIOTDevList.takeAt(Item);
    // The click that asked for the delete may still be on this tile's stack.
    tile->hide();
    tile->deleteLater();
    renumber();
}

PKivo_IOTDev TKivo_IOTScrollBox::FGet(int Index) const
{
    return (Index >= 0 && Index < Count()) ? FIOTDevList.at(Index) : nullptr;
}

int TKivo_IOTScrollBox::ShownCount() const
{
    return int(std::count_if(FIOTDevList.cbegin(), FIOTDevList.cend(),
                             [](const TKivo_IOTDev *tile) { return tile->Listed(); }));
}

int TKivo_IOTScrollBox::ShownWidgetCount() const
{
    return int(std::count_if(FIOTDevList.cbegin(), FIOTDevList.cend(),
                             [](const TKivo_IOTDev *tile) { return !tile->isHidden(); }));
}

void TKivo_IOTScrollBox::TileClick(int ItemIndex, int Tag)
{
    const PKivo_IOTDev clicked = FGet(ItemIndex);
    const QWidget *focus = QApplication::focusWidget();
    const bool focusOnTile = clicked && focus && (focus == clicked || clicked->isAncestorOf(focus));
    setFocus();
    emit OnIOTDevClick(ItemIndex, Tag);
    // The handler may have cleared or shrunk the list.
    PKivo_IOTDev tile = FGet(ItemIndex);
    if (focusOnTile && tile != clicked) {
        // Its tile is gone: the keyboard goes on with the next one.
        int next = NextShownTile(ItemIndex - 1, 1);
        if (next < 0)
            next = NextShownTile(ItemIndex, -1);
        FocusTile(next);
        return;
    }
    if (!tile)
        return;
    switch (Tag) {
    case TKivo_IOTDev::TagBack:
    case TKivo_IOTDev::TagRefresh:
        selectRow(ItemIndex);
        if (tile->SmallState()) {
            tile->SetSmallState(false);
            relay();
        }
        break;
    case TKivo_IOTDev::TagName:
        tile->SetSmallState(!tile->SmallState());
        relay();
        break;
    default:
        break;
    }
}

void TKivo_IOTScrollBox::selectRow(int Index)
{
    FNowIOTDevIndex = Index;
    FAnchorIndex = Index;
    FSelection.setCurrentIndex(FModel.index(Index), QItemSelectionModel::ClearAndSelect);
}

void TKivo_IOTScrollBox::selectRange(int Index)
{
    // From the anchor (the last tile chosen alone or by Ctrl) to Index, the
    // tiles the filter shows; the anchor stays for the next Shift step.
    const int anchor = FGet(FAnchorIndex) ? FAnchorIndex : Index;
    QItemSelection range;
    for (int row = std::min(anchor, Index); row <= std::max(anchor, Index); ++row)
        if (PKivo_IOTDev tile = FGet(row); tile && tile->Listed())
            range.select(FModel.index(row), FModel.index(row));
    FNowIOTDevIndex = Index;
    FAnchorIndex = anchor;
    FSelection.select(range, QItemSelectionModel::ClearAndSelect);
    FSelection.setCurrentIndex(FModel.index(Index), QItemSelectionModel::NoUpdate);
}

void TKivo_IOTScrollBox::TileSelectClick(int ItemIndex, Qt::KeyboardModifiers Modifiers)
{
    PKivo_IOTDev tile = FGet(ItemIndex);
    if (!tile)
        return;
    if (Modifiers & Qt::ShiftModifier) {
        selectRange(ItemIndex);
    } else {
        FNowIOTDevIndex = ItemIndex;
        FAnchorIndex = ItemIndex;
        FSelection.setCurrentIndex(FModel.index(ItemIndex), QItemSelectionModel::Toggle);
    }
    tile->EnsureControls();
    tile->show();
    tile->setFocus(Qt::MouseFocusReason);
    showTilesInView();
}

void TKivo_IOTScrollBox::SelectAllShown()
{
    QItemSelection all;
    for (int row = 0; row < Count(); ++row)
        if (FIOTDevList.at(row)->Listed())
            all.select(FModel.index(row), FModel.index(row));
    FSelection.select(all, QItemSelectionModel::ClearAndSelect);
}

QList<quint64> TKivo_IOTScrollBox::SelectedIds() const
{
    // The list removes an entry before its model says so: while the
    // selection still follows, a row may lie past the list's end.
    const int listed = FModel.devices().count();
    QList<int> rows;
    for (const QModelIndex &index : FSelection.selectedRows())
        if (PKivo_IOTDev tile = FGet(index.row()); tile && tile->Listed() && index.row() < listed)
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    QList<quint64> ids;
    for (int row : rows)
        ids << FModel.record(row).id;
    return ids;
}

void TKivo_IOTScrollBox::showSelection(const QItemSelection &selected, const QItemSelection &deselected)
{
    for (const QModelIndex &index : deselected.indexes())
        if (PKivo_IOTDev tile = FGet(index.row()); tile && tile->ClickState())
            tile->SetClickState(false);
    for (const QModelIndex &index : selected.indexes())
        if (PKivo_IOTDev tile = FGet(index.row()))
            tile->SetClickState(true);
}

bool TKivo_IOTScrollBox::applyFilter(int Index)
{
    PKivo_IOTDev tile = FGet(Index);
    const bool listed = FFilter.acceptsSourceRow(Index);
    if (!tile || tile->Listed() == listed)
        return false;
    tile->SetListed(listed);
    return true;
}

void TKivo_IOTScrollBox::SetFilterText(const QString &text)
{
    FFilter.setFilterText(text);
    bool shownChanged = false;
    for (int i = 0; i < Count(); ++i)
        shownChanged = applyFilter(i) || shownChanged;
    if (shownChanged)
        relay();
}

int TKivo_IOTScrollBox::NextShownTile(int Index, int step) const
{
    for (int i = Index + step; i >= 0 && i < Count(); i += step)
        if (FIOTDevList.at(i)->Listed())
            return i;
    return -1;
}

int TKivo_IOTScrollBox::pageFrom(int Index, int direction) const
{
    // The last shown tile no further than a view's height away.
    int to = NextShownTile(Index, direction);
    if (to < 0)
        return -1;
    const int start = FIOTDevList.at(Index >= 0 && Index < Count() ? Index : to)->y();
    for (int next = NextShownTile(to, direction); next >= 0; next = NextShownTile(next, direction)) {
        if (std::abs(FIOTDevList.at(next)->y() - start) >= viewport()->height())
            break;
        to = next;
    }
    return to;
}

int TKivo_IOTScrollBox::FocusedTileIndex() const
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto *tile = qobject_cast<TKivo_IOTDev *>(w); tile && FIOTDevList.value(tile->Index) == tile)
            return tile->Index;
        if (w == this)
            break;
    }
    const PKivo_IOTDev now = FGet(FNowIOTDevIndex);
    return now && now->Listed() && now->ClickState() ? FNowIOTDevIndex : -1;
}

void TKivo_IOTScrollBox::FocusTile(int Index)
{
    PKivo_IOTDev tile = FGet(Index);
    if (!tile || !tile->Listed())
        return;
    selectRow(Index);
    ensureWidgetVisible(tile, 0, Gap);
    tile->EnsureControls();
    tile->show();
    tile->setFocus(Qt::OtherFocusReason);
    // The tile that had the keyboard may lie out of view now.
    showTilesInView();
}

void TKivo_IOTScrollBox::keyPressEvent(QKeyEvent *event)
{
    const int from = FocusedTileIndex();
    int to = -1;
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAllShown();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Down:
        to = NextShownTile(from, 1);
        break;
    case Qt::Key_Up:
        to = from < 0 ? NextShownTile(-1, 1) : NextShownTile(from, -1);
        break;
    case Qt::Key_Home:
        to = NextShownTile(-1, 1);
        break;
    case Qt::Key_End:
        to = NextShownTile(Count(), -1);
        break;
    case Qt::Key_PageDown:
        to = pageFrom(from, 1);
        break;
    case Qt::Key_PageUp:
        to = from < 0 ? NextShownTile(-1, 1) : pageFrom(from, -1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Folds and unfolds the tile, as its arrow does.
        if (PKivo_IOTDev tile = FGet(from); tile && tile->SmallState() == (event->key() == Qt::Key_Right)) {
            tile->SetSmallState(event->key() == Qt::Key_Left);
            relay();
            ensureWidgetVisible(tile, 0, Gap);
        }
        event->accept();
        return;
    default:
        QScrollArea::keyPressEvent(event);
        return;
    }
    // At either end the selection stays where it is.
    if (to < 0)
        to = from;
    if (event->modifiers() & Qt::ShiftModifier) {
        // Shift widens the selection from the anchor instead of moving it.
        if (PKivo_IOTDev tile = FGet(to); tile && tile->Listed()) {
            selectRange(to);
            ensureWidgetVisible(tile, 0, Gap);
            tile->EnsureControls();
            tile->show();
            tile->setFocus(Qt::OtherFocusReason);
            showTilesInView();
        }
    } else {
        FocusTile(to);
    }
    event->accept();
}

void TKivo_IOTScrollBox::ShowTileMenu(int ItemIndex, const QPoint &GlobalPos)
{
    if (!FModel.devices().isValidIndex(ItemIndex))
        return;
    const DeviceRecord &device = FModel.record(ItemIndex);
    // The list may change while the menu is open: the device is found again by its id.
    const quint64 id = device.id;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnu_Device"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [this, menu, id](const char *key, int tag, bool enabled) {
        QAction *action = menu->addAction(LangText(key));
        action->setEnabled(enabled);
        action->setData(tag);
        connect(action, &QAction::triggered, this, [this, id, tag] {
            const DeviceList &list = FModel.devices();
            if (const int row = list.indexOfId(id); row >= 0)
                TileClick(row, tag);
            // Chosen from its menu, the tile keeps the keyboard.
            if (PKivo_IOTDev tile = FGet(list.indexOfId(id)); tile && tile->isVisible())
                tile->setFocus(Qt::PopupFocusReason);
        });
    };
    add("lang_Menu_DevConnect", TKivo_IOTDev::TagBack, true);
    add("lang_Lbl_DevWebsite", TKivo_IOTDev::TagOpenURL, true);
    add("lang_Lbl_DevRefresh", TKivo_IOTDev::TagRefresh, true);
    add("lang_Lbl_DevRestart", TKivo_IOTDev::TagRestart, !device.remote);
    // The selection when the tile is part of it, else the tile alone.
    QList<quint64> batch = SelectedIds();
    if (!batch.contains(id))
        batch = {id};
    QAction *apply = menu->addAction(LangText("lang_Menu_BatchSettings"));
    apply->setObjectName(QStringLiteral("mi_TileBatchSettings"));
    connect(apply, &QAction::triggered, this, [this, batch] { emit BatchSettingsRequested(batch); });
    menu->addSeparator();
    add("lang_Lbl_DevDevDel", TKivo_IOTDev::TagDelete, true);
    menu->popup(GlobalPos);
}

void TKivo_IOTScrollBox::relay()
{
    // Tile tops live in content coordinates here, so the stack is the same
    // at any scroll position.
    int top = Gap;
    for (PKivo_IOTDev tile : std::as_const(FIOTDevList)) {
        if (!tile->Listed())
            continue;
        tile->move(TKivo_IOTDev::TileLeft, top);
        top += tile->height() + Gap;
    }
    fitContent();
    showTilesInView();
}

void TKivo_IOTScrollBox::renumber()
{
    for (int i = 0; i < Count(); ++i) {
        FIOTDevList.at(i)->Index = i;
        FIOTDevList.at(i)->setObjectName(QStringLiteral("IOTDev_%1").arg(i));
    }
    relay();
}

void TKivo_IOTScrollBox::fitContent()
{
    int bottom = Gap;
    for (qsizetype i = FIOTDevList.size() - 1; i >= 0; --i) {
        if (FIOTDevList.at(i)->Listed()) {
            bottom = FIOTDevList.at(i)->geometry().bottom() + 1 + Gap;
            break;
        }
    }
    FContent->resize(viewport()->width(), bottom);
}

void TKivo_IOTScrollBox::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Tiles added before the box had its final size keep their full width.
    fitContent();
    showTilesInView();
}

QRect TKivo_IOTScrollBox::visibleContent() const
{
    // In content coordinates, with a tile's room more above and below for
    // smooth scrolling.
    return QRect(0, verticalScrollBar()->value() - TKivo_IOTDev::ExpandedHeight, viewport()->width(),
                 viewport()->height() + 2 * TKivo_IOTDev::ExpandedHeight);
}

void TKivo_IOTScrollBox::showTilesInView()
{
    const QRect visible = visibleContent();
    // A tile that holds the keyboard stays, or the focus would jump away.
    const QWidget *focus = QApplication::focusWidget();
    for (PKivo_IOTDev tile : std::as_const(FIOTDevList)) {
        const bool show = tile->Listed()
                          && (tile->geometry().intersects(visible)
                              || (focus && (focus == tile || tile->isAncestorOf(focus))));
        if (show && !tile->ControlsMade())
            tile->EnsureControls();
        if (tile->isHidden() == show)
            tile->setVisible(show);
    }
}

void TKivo_IOTScrollBox::wheelEvent(QWheelEvent *event)
{
    verticalScrollBar()->triggerAction(event->angleDelta().y() < 0 ? QAbstractSlider::SliderSingleStepAdd
                                                                   : QAbstractSlider::SliderSingleStepSub);
    event->accept();
}
