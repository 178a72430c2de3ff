#include "DeviceListView.h"

#include "devices/TileAccessible.h"
#include "session/ProgramTexts.h"
#include "widgets/Accessibility.h"
#include "widgets/Controls.h"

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

const char TagProperty[] = "tileTag";
constexpr int SeparatorFromBottom = 27;

// The keys that press a focused tile or link, as they press a button.
bool isPressKey(const QEvent *event)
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
struct LabelKey
{
    const QMetaObject *kind;
    int dpi;
    QFont font;
    QString text;
    bool operator==(const LabelKey &other) const
    {
        return kind == other.kind && dpi == other.dpi && text == other.text && font == other.font;
    }
};

size_t qHash(const LabelKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.kind, key.dpi, key.font, key.text);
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
    static QHash<LabelKey, QSize> sizes;
    LabelKey key{label->metaObject(), label->logicalDpiY(), label->font(), label->text()};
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

LinkLabel::LinkLabel(QWidget *parent) : QLabel(parent)
{
    setFont(cardFont(9, false));
    updateLook();
}

void LinkLabel::setLinkEnabled(bool enabled)
{
    m_linkEnabled = enabled;
    if (!enabled)
        m_hover = false;
    updateLook();
}

void LinkLabel::setHover(bool hover)
{
    m_hover = hover && m_linkEnabled;
    updateLook();
}

void LinkLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // Setting the same colours again sends no further change.
    if (isPaletteChange(event))
        updateLook();
}

void LinkLabel::updateLook()
{
    QFont f = font();
    f.setUnderline(m_hover);
    setFont(f);
    QPalette pal = palette();
    const QColor colour =
        ColorScheme::current().color(m_linkEnabled ? ColorScheme::Role::Link : ColorScheme::Role::DisabledLink);
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
    setCursor(m_linkEnabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void LinkLabel::setFocusable(bool focusable)
{
    // Tab alone, led by the tile: a mouse click keeps the focus where it was.
    m_focusable = focusable;
}

DeviceTile::DeviceTile(QWidget *parent, bool deferControls) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    SchemeFill::attach(this, ColorScheme::Role::Surface);
    setGeometry(TileLeft, 0, TileWidth, ExpandedHeight);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab; Enter or Space selects it as a click does.
    setFocusPolicy(Qt::TabFocus);

    const QString none = langText(QStringLiteral("lang_Hint_Noinfo"));
    m_nameText = langText(QStringLiteral("lang_Lbl_DevName"));
    m_ioCountText = none;
    m_idText = none;
    m_macText = none;
    m_ipText = none;
    m_stateText = langText(QStringLiteral("lang_Hint_TCPDisConnect"));
    if (!deferControls)
        ensureControls();
}

void DeviceTile::ensureControls()
{
    if (m_imgBack)
        return;
    m_imgBack = makeImage(0, 0, TagBack);
    m_imgBack->resize(size());
    // Drawn when it is next painted or looked at: a list of hundreds of
    // tiles draws only those that come into view.
    m_imgBack->setCanvasDrawer([this](QImage &canvas) { paintBackground(canvas); });
    m_imgDevIco = makeImage(8, 10, TagBack);
    m_imgArrow = makeImage(235, 10, TagName);
    m_lblDevName = makeLabel(38, 12, 12, true, TagName, m_nameText);

    m_imgDevIco1 = makeImage(37, 45, TagBack);
    m_lblDevIoCount1 = makeLabel(56, 45, 9, false, TagBack, langText(QStringLiteral("lang_Lbl_IOCount")));
    m_lblDevIoCount = makeLabel(136, 45, 9, false, TagBack, m_ioCountText);
    m_imgDevIco2 = makeImage(37, 63, TagBack);
    m_lblDevId1 = makeLabel(56, 63, 9, false, TagBack, langText(QStringLiteral("lang_Lbl_DevID")));
    m_lblDevId = makeLabel(136, 63, 9, false, TagBack, m_idText);
    m_imgDevIco3 = makeImage(37, 80, TagBack);
    m_lblDevMac1 = makeLabel(56, 81, 9, false, TagBack, langText(QStringLiteral("lang_Lbl_DevMAC")));
    m_lblDevMac = makeLabel(136, 81, 9, false, TagBack, m_macText);
    m_imgDevIco4 = makeImage(37, 99, TagBack);
    m_lblDevDevIp1 = makeLabel(56, 99, 9, false, TagBack, langText(QStringLiteral("lang_Lbl_DevIP")));
    m_lblDevDevIp = makeLabel(136, 99, 9, false, TagBack, m_ipText);

    m_lblTcpState = makeLabel(10, 123, 9, false, TagBack, m_stateText);
    m_lblDevDel = makeLink(83, 123, TagDelete, QStringLiteral("lang_Lbl_DevDevDel"));
    m_lblDevOpenUrl = makeLink(115, 123, TagOpenURL, QStringLiteral("lang_Lbl_DevWebsite"));
    m_lblDevReState = makeLink(170, 123, TagRefresh, QStringLiteral("lang_Lbl_DevRefresh"));
    m_lblDevReStart = makeLink(225, 123, TagRestart, QStringLiteral("lang_Lbl_DevRestart"));
    if (!m_restartEnabled)
        m_lblDevReStart->setLinkEnabled(false);
    nameControls();
    updateLinkFocus();
    m_speechStale = true;
    describe();

    m_imgBack->lower();
    if (m_imgAddrMark)
        m_imgAddrMark->raise();
    showPictures();
    drawBackground();
    // Made after the tile was shown: children do not show themselves then.
    if (isVisible()) {
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->show();
    }
}

DeviceTile::~DeviceTile() = default;

void DeviceTile::nameControls()
{
    const std::pair<QWidget *, const char *> names[] = {
        {m_imgBack, "FImg_Back"}, {m_imgDevIco, "FImg_DevIco"}, {m_imgArrow, "FImg_Arrow"},
        {m_lblDevName, "FLbl_DevName"}, {m_imgDevIco1, "FImg_DevIco1"}, {m_lblDevIoCount1, "FLbl_DevIOCount1"},
        {m_lblDevIoCount, "FLbl_DevIOCount"}, {m_imgDevIco2, "FImg_DevIco2"}, {m_lblDevId1, "FLbl_DevID1"},
        {m_lblDevId, "FLbl_DevID"}, {m_imgDevIco3, "FImg_DevIco3"}, {m_lblDevMac1, "FLbl_DevMAC1"},
        {m_lblDevMac, "FLbl_DevMAC"}, {m_imgDevIco4, "FImg_DevIco4"}, {m_lblDevDevIp1, "FLbl_DevDevIP1"},
        {m_lblDevDevIp, "FLbl_DevDevIP"}, {m_lblTcpState, "FLbl_TCPState"}, {m_lblDevDel, "FLbl_DevDel"},
        {m_lblDevOpenUrl, "FLbl_DevOpenURL"}, {m_lblDevReState, "FLbl_DevReState"},
        {m_lblDevReStart, "FLbl_DevReStart"}};
    for (const auto &[widget, name] : names)
        widget->setObjectName(QLatin1String(name));
}

void DeviceTile::updateLinkFocus()
{
    if (!m_lblDevDel)
        return;
    // The links of a collapsed tile are cut off: out of reach for Tab too.
    for (LinkLabel *link : {m_lblDevDel, m_lblDevOpenUrl, m_lblDevReState, m_lblDevReStart})
        link->setFocusable(!m_smallState);
}

QList<QWidget *> DeviceTile::focusOrder() const
{
    QList<QWidget *> order{const_cast<DeviceTile *>(this)};
    if (m_lblDevDel) {
        for (LinkLabel *link : {m_lblDevDel, m_lblDevOpenUrl, m_lblDevReState, m_lblDevReStart})
            if (link->focusable())
                order.append(link);
    }
    return order;
}

void DeviceTile::describe()
{
    // Name, where the device is and its link, as the tile shows them. Most
    // records change none of these: the texts are built only when one did.
    if (!m_speechStale)
        return;
    m_speechStale = false;
    const QString name = m_record.name ? untilFirstZero(*m_record.name) : m_nameText;
    // The captions are looked up and made speakable once a tile.
    if (m_spokenIpCaption.isNull()) {
        m_spokenIpCaption = spokenCaption(langText(QStringLiteral("lang_Lbl_DevIP")));
        m_spokenMacCaption = spokenCaption(langText(QStringLiteral("lang_Lbl_DevMAC")));
    }
    QString where = m_spokenIpCaption + QLatin1Char(' ') + m_ipText + QStringLiteral(", ") + m_spokenMacCaption
                    + QLatin1Char(' ') + m_macText.trimmed() + QStringLiteral(", ") + m_stateText;
    if (m_addressMarks != DeviceListModel::NoMark)
        where += QStringLiteral(", ") + QString(m_addressMarkText).replace(QLatin1Char('\n'), QStringLiteral(", "));
    setAccessibleTexts(this, name, where);
    if (!m_lblDevDel)
        return;
    for (LinkLabel *link : {m_lblDevDel, m_lblDevOpenUrl, m_lblDevReState, m_lblDevReStart})
        setAccessibleTexts(link, link->text(), name);
}

QLabel *DeviceTile::makeLabel(int left, int top, int pointSize, bool bold, int tag, const QString &text)
{
    auto *label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setFont(cardFont(pointSize, bold));
    label->setGeometry(left, top, 185, 16);
    label->setProperty(TagProperty, tag);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
    label->setText(text);
    fitLabel(label);
    return label;
}

LinkLabel *DeviceTile::makeLink(int left, int top, int tag, const QString &key)
{
    auto *link = new LinkLabel(this);
    link->setTextFormat(Qt::PlainText);
    link->setGeometry(left, top, 185, 16);
    link->setProperty(TagProperty, tag);
    link->installEventFilter(this);
    link->setText(langText(key));
    fitLabel(link);
    return link;
}

CanvasWidget *DeviceTile::makeImage(int left, int top, int tag)
{
    auto *image = new CanvasWidget(this);
    image->setGeometry(left, top, 24, 24);
    image->setProperty(TagProperty, tag);
    image->setCursor(Qt::PointingHandCursor);
    image->installEventFilter(this);
    return image;
}

void DeviceTile::setLabelText(QLabel *label, QString &shown, const QString &text)
{
    // A byte field shows up to its first zero character.
    QString next = untilFirstZero(text);
    // A record shows again whole; most of its texts stay as they are.
    if (next == shown && (!label || label->text() == shown))
        return;
    shown = std::move(next);
    m_speechStale = true;
    if (label) {
        label->setText(shown);
        fitLabel(label);
    }
}

QWidget *DeviceTile::tagWidget(int tag)
{
    ensureControls();
    switch (tag) {
    case TagName: return m_lblDevName;
    case TagOpenURL: return m_lblDevOpenUrl;
    case TagRefresh: return m_lblDevReState;
    case TagRestart: return m_lblDevReStart;
    case TagDelete: return m_lblDevDel;
    default: return m_imgBack;
    }
}

void DeviceTile::setDevImgList(const PixmapList *list)
{
    m_devImgList = list;
    showPictures();
}

void DeviceTile::setDevImgList16(const PixmapList *list)
{
    m_devImgList16 = list;
    showPictures();
}

void DeviceTile::showPictures()
{
    if (!m_imgBack)
        return;
    if (m_devImgList) {
        m_imgDevIco->setPicture(imgListBitmap(*m_devImgList, 0));
        loadArrow();
    }
    if (m_devImgList16) {
        m_imgDevIco1->setPicture(imgListBitmap(*m_devImgList16, 0));
        m_imgDevIco2->setPicture(imgListBitmap(*m_devImgList16, 1));
        m_imgDevIco3->setPicture(imgListBitmap(*m_devImgList16, 2));
        m_imgDevIco4->setPicture(imgListBitmap(*m_devImgList16, 3));
    }
}

void DeviceTile::loadArrow()
{
    if (m_devImgList && m_imgArrow)
        m_imgArrow->setPicture(imgListBitmap(*m_devImgList, m_smallState ? 1 : 2));
}

void DeviceTile::setClickState(bool value)
{
    m_clickState = value;
    drawBackground();
}

void DeviceTile::setSmallState(bool value)
{
    m_smallState = value;
    loadArrow();
    updateLinkFocus();
    resize(width(), value ? CollapsedHeight : ExpandedHeight);
    drawBackground();
}

QString DeviceTile::shortName(const QString &name)
{
    return name.size() > 18 ? name.left(16) + QStringLiteral("...") : name;
}

namespace {

// What the counts and ID labels show of a record.
std::optional<std::tuple<quint8, quint8, quint8, quint16>> shownParameters(const DeviceRecord &record)
{
    if (!record.parameters)
        return std::nullopt;
    const DeviceParamRecord &p = *record.parameters;
    return std::tuple(p.outputMax, p.inputMax, p.pwmMax, p.deviceId());
}

} // namespace

void DeviceTile::showRecord(const DeviceRecord &record)
{
    // A device sends its record again and again, mostly unchanged: a text is
    // made only when what it is made from changed.
    const bool all = !m_recordShown;
    m_recordShown = true;
    const bool nameChanged = all || record.name != m_record.name || record.remote != m_record.remote;
    const bool parametersChanged = all || shownParameters(record) != shownParameters(m_record);
    const bool macChanged = all || record.mac != m_record.mac;
    const bool addressChanged = all || record.address != m_record.address;
    const bool linkChanged = all || record.link != m_record.link;
    const bool interfaceChanged = all || record.interfaceName != m_record.interfaceName;
    // The full name is spoken, also where the label shortens it.
    if (record.name != m_record.name)
        m_speechStale = true;
    m_record = record;
    // A device added by address cannot be restarted by a frame.
    if (m_restartEnabled != !record.remote) {
        m_restartEnabled = !record.remote;
        if (m_lblDevReStart) {
            m_lblDevReStart->setLinkEnabled(m_restartEnabled);
            updateLinkFocus();
        }
    }
    const auto none = [] { return langText(QStringLiteral("lang_Hint_Noinfo")); };
    // A LAN device without a name yet keeps the caption; a remote one shows
    // that nothing is known.
    if (nameChanged) {
        setLabelText(m_lblDevName, m_nameText,
                     record.name    ? shortName(*record.name)
                     : record.remote ? none()
                                     : langText(QStringLiteral("lang_Lbl_DevName")));
    }
    if (parametersChanged) {
        setLabelText(m_lblDevIoCount, m_ioCountText, record.parameters ? record.parameters->countsText() : none());
        setLabelText(m_lblDevId, m_idText,
                     record.parameters ? QString::number(record.parameters->deviceId()) : none());
    }
    if (macChanged)
        setLabelText(m_lblDevMac, m_macText, record.mac ? macToStr(*record.mac) : none());
    if (addressChanged)
        setLabelText(m_lblDevDevIp, m_ipText, record.address ? *record.address : none());
    if (interfaceChanged)
        updateToolTip();
    static const char *const keys[] = {"lang_Hint_TCPDisConnect", "lang_Hint_TCPConnecting",
                                       "lang_Hint_TCPConnect", "lang_Hint_UsrPSDErr"};
    const int state = int(record.link);
    if (linkChanged && state >= 0 && state < 4)
        setLabelText(m_lblTcpState, m_stateText, langText(QString::fromLatin1(keys[state])));
    describe();
}

void DeviceTile::showAddressMarks(int marks, const QStringList &conflictsWith)
{
    if (marks == m_addressMarks && conflictsWith == m_conflictsWith)
        return;
    // A flood of records can flip a mark with every one: the texts are
    // looked up once a tile.
    if (marks != DeviceListModel::NoMark && m_conflictTemplate.isNull()) {
        m_conflictTemplate = langText(QStringLiteral("lang_Hint_AddrConflict"));
        m_offSubnetText = langText(QStringLiteral("lang_Hint_AddrOffSubnet"));
    }
    const int badgeBefore = m_addressMarks & DeviceListModel::ConflictMark ? 2 : m_addressMarks ? 1 : 0;
    m_addressMarks = marks;
    m_conflictsWith = conflictsWith;
    QStringList lines;
    if (marks & DeviceListModel::ConflictMark)
        lines << m_conflictTemplate.arg(conflictsWith.join(QStringLiteral(", ")));
    if (marks & DeviceListModel::OffSubnetMark)
        lines << m_offSubnetText;
    m_addressMarkText = lines.join(QLatin1Char('\n'));
    m_speechStale = true;
    if (marks != DeviceListModel::NoMark && !m_imgAddrMark) {
        // Made for the few tiles that need one; a click on it is the tile's.
        m_imgAddrMark = new QLabel(this);
        m_imgAddrMark->setObjectName(QStringLiteral("FImg_AddrMark"));
        m_imgAddrMark->setGeometry(216, 14, 16, 16);
        m_imgAddrMark->setProperty(TagProperty, int(TagBack));
        m_imgAddrMark->setCursor(Qt::PointingHandCursor);
        m_imgAddrMark->installEventFilter(this);
    }
    if (m_imgAddrMark) {
        // A conflict outweighs the milder mark.
        const bool conflict = marks & DeviceListModel::ConflictMark;
        const int badge = conflict ? 2 : marks ? 1 : 0;
        if (badge != 0 && badge != badgeBefore) {
            const QPixmap picture = !m_markPictures ? QPixmap()
                                    : conflict     ? m_markPictures->conflict
                                                   : m_markPictures->offSubnet;
            if (!picture.isNull())
                m_imgAddrMark->setPixmap(picture);
            else
                m_imgAddrMark->setText(conflict ? QStringLiteral("!") : QStringLiteral("i"));
            m_imgAddrMark->setProperty("addressMark",
                                       conflict ? QStringLiteral("conflict") : QStringLiteral("offSubnet"));
            m_imgAddrMark->raise();
        }
        if (badge != 0) {
            setAccessibleTexts(m_imgAddrMark, m_addressMarkText);
            m_imgAddrMark->setToolTip(m_addressMarkText);
        }
        m_imgAddrMark->setVisible(badge != 0);
    }
    updateToolTip();
    describe();
}

void DeviceTile::updateToolTip()
{
    // On a PC with several networks this tells which one the device is on.
    QString tip = m_record.interfaceName ? langText(QStringLiteral("lang_Hint_Interface")).arg(*m_record.interfaceName)
                                        : QString();
    if (m_addressMarks != DeviceListModel::NoMark)
        tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + m_addressMarkText;
    if (tip != toolTip())
        setToolTip(tip);
}

void DeviceTile::drawBackground()
{
    if (!m_imgBack)
        return;
    m_imgBack->resize(size());
    m_imgBack->invalidateCanvas();
}

void DeviceTile::paintBackground(QImage &canvas)
{
    const ColorScheme scheme = ColorScheme::current();
    const QColor frame = scheme.color(ColorScheme::Role::TileFrame);
    drawSectionFrame(canvas, width() - 1, height() - 1,
              scheme.color(m_clickState ? ColorScheme::Role::TileSelected : ColorScheme::Role::Surface), frame);
    if (!m_smallState)
        drawDotLine(canvas, 0, height() - SeparatorFromBottom, width(), height() - SeparatorFromBottom, frame);
    if (hasFocus()) {
        // The keyboard's place in the list: a ring inside the frame.
        QPainter painter(&canvas);
        QPen pen(palette().color(QPalette::Highlight), 2);
        painter.setPen(pen);
        painter.drawRect(QRectF(2, 2, width() - 5, height() - 5));
    }
}

void DeviceTile::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (isPaletteChange(event))
        drawBackground();
}

CanvasWidget *DeviceTile::background()
{
    ensureControls();
    return m_imgBack;
}

void DeviceTile::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (m_imgBack && m_imgBack->size() != size())
        drawBackground();
}

void DeviceTile::click(int tag)
{
    emit onIotDevClick(m_index, tag);
}

bool DeviceTile::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->parent() != this)
        return QFrame::eventFilter(watched, event);
    auto *link = qobject_cast<LinkLabel *>(widget);
    if (link && isPressKey(event) && link->linkEnabled()) {
        click(widget->property(TagProperty).toInt());
        return true;
    }
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // A focused link looks as under the mouse.
        if (link)
            link->setHover(event->type() == QEvent::FocusIn);
        break;
    case QEvent::Enter:
        if (link)
            link->setHover(true);
        break;
    case QEvent::Leave:
        if (link)
            link->setHover(false);
        break;
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton && widget->rect().contains(me->position().toPoint())) {
            if (selectClick(me))
                return true;
            // A disabled link is not there for the mouse: the click is the background's.
            const int tag = (link && !link->linkEnabled()) ? int(TagBack) : widget->property(TagProperty).toInt();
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

void DeviceTile::paintEvent(QPaintEvent *event)
{
    // A tile painted before anything made its controls makes them next.
    if (!controlsMade())
        QMetaObject::invokeMethod(this, &DeviceTile::ensureControls, Qt::QueuedConnection);
    QFrame::paintEvent(event);
}

void DeviceTile::keyPressEvent(QKeyEvent *event)
{
    const bool remove = event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier;
    if (!remove && !isPressKey(event)) {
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

void DeviceTile::contextMenuEvent(QContextMenuEvent *event)
{
    // From the menu key the menu opens over the tile, not at the mouse.
    if (event->reason() == QContextMenuEvent::Keyboard)
        showMenu();
    else
        emit onIotDevMenu(m_index, event->globalPos());
    event->accept();
}

void DeviceTile::showMenu()
{
    emit onIotDevMenu(m_index, mapToGlobal(QPoint(38, 30)));
}

void DeviceTile::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    drawBackground();
}

void DeviceTile::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    drawBackground();
}

bool DeviceTile::focusNextPrevChild(bool next)
{
    const QList<QWidget *> stops = focusOrder();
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

bool DeviceTile::selectClick(const QMouseEvent *event)
{
    // With Ctrl or Shift a click changes the selection and connects nothing.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (!mods)
        return false;
    emit onIotDevSelect(m_index, mods);
    return true;
}

void DeviceTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !selectClick(event))
        click(TagBack);
    QFrame::mouseReleaseEvent(event);
}

DeviceListView::DeviceListView(DeviceList &devices, QWidget *parent)
    : QScrollArea(parent), m_model(devices), m_selection(&m_model)
{
    TileAccessible::install();
    setGeometry(12, 12, 295, 530);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    SchemeFill::attach(this, ColorScheme::Role::Surface);
    setAutoFillBackground(true);
    m_content = new QWidget;
    m_content->setAutoFillBackground(true);
    SchemeFill::attach(m_content, ColorScheme::Role::Surface);
    m_content->resize(295, Gap);
    setWidget(m_content);
    SchemeFill::attach(viewport(), ColorScheme::Role::Surface);
    verticalScrollBar()->setTracking(true);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &DeviceListView::showTilesInView);

    // The filter follows the model before the tiles do, so a new tile
    // already knows whether it is shown.
    m_filter.setSourceModel(&m_model);
    connect(&m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsAdded(first, last); });
    connect(&m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) { rowsChanged(from.row(), to.row()); });
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { rowsGone(first, last); });
    connect(&m_model, &QAbstractItemModel::modelReset, this, &DeviceListView::iotClear);
    connect(&m_selection, &QItemSelectionModel::selectionChanged, this, &DeviceListView::showSelection);
    rowsAdded(0, m_model.rowCount() - 1);
}

DeviceListView::~DeviceListView()
{
    // The tiles are children of the content widget and go with it.
    m_iotDevList.clear();
}

void DeviceListView::rowsAdded(int first, int last)
{
    for (int row = first; row <= last; ++row)
        iotAdd(row);
}

void DeviceListView::rowsChanged(int first, int last)
{
    bool shownChanged = false;
    for (int row = first; row <= last; ++row) {
        DeviceTile *tile = fGet(row);
        if (!tile)
            continue;
        tile->showRecord(m_model.record(row));
        tile->showAddressMarks(m_model.marksOf(row), m_model.conflictsWith(row));
        // A new name or address can take a tile into the filter or out.
        shownChanged = applyFilter(row) || shownChanged;
    }
    if (shownChanged)
        relay();
}

void DeviceListView::rowsGone(int first, int last)
{
    for (int row = last; row >= first; --row)
        delItem(row);
}

void DeviceListView::iotAdd(int index)
{
    // Entries are only ever appended.
    Q_ASSERT(index == count());
    // The tile's controls are made once it comes into view.
    auto *tile = new DeviceTile(m_content, true);
    tile->setAddressMarkPictures(&m_addressMarkPictures);
    tile->showRecord(m_model.record(index));
    tile->showAddressMarks(m_model.marksOf(index), m_model.conflictsWith(index));
    int top = Gap;
    for (qsizetype i = m_iotDevList.size() - 1; i >= 0; --i) {
        if (m_iotDevList.at(i)->listed()) {
            top = m_iotDevList.at(i)->geometry().bottom() + 1 + Gap;
            break;
        }
    }
    tile->move(DeviceTile::TileLeft, top);
    tile->m_index = count();
    tile->setObjectName(QStringLiteral("IOTDev_%1").arg(tile->m_index));
    connect(tile, &DeviceTile::onIotDevClick, this, &DeviceListView::tileClick);
    connect(tile, &DeviceTile::onIotDevMenu, this, &DeviceListView::showTileMenu);
    connect(tile, &DeviceTile::onIotDevSelect, this, &DeviceListView::tileSelectClick);
    tile->setDevImgList(m_devicePixmaps);
    tile->setDevImgList16(m_rowPixmaps);
    m_iotDevList.append(tile);
    tile->setListed(m_filter.acceptsSourceRow(index));
    // Hidden on purpose, so that showing the window does not show it.
    const bool inView = tile->listed() && tile->geometry().intersects(visibleContent());
    if (inView)
        tile->ensureControls();
    tile->setVisible(inView);
    fitContent();
}

void DeviceListView::iotClear()
{
    const QList<DeviceTile *> tiles = std::exchange(m_iotDevList, {});
    for (DeviceTile *tile : tiles) {
        // Deferred: the clear may run inside a handler of one of these tiles.
        tile->hide();
        tile->deleteLater();
    }
    fitContent();
}

void DeviceListView::delItem(int item)
{
    if (item < 0 || item >= count())
        return;
    DeviceTile *tile = m_iotDevList.takeAt(item);
    // The click that asked for the delete may still be on this tile's stack.
    tile->hide();
    tile->deleteLater();
    renumber();
}

DeviceTile *DeviceListView::fGet(int index) const
{
    return (index >= 0 && index < count()) ? m_iotDevList.at(index) : nullptr;
}

int DeviceListView::shownCount() const
{
    return int(std::count_if(m_iotDevList.cbegin(), m_iotDevList.cend(),
                             [](const DeviceTile *tile) { return tile->listed(); }));
}

int DeviceListView::shownWidgetCount() const
{
    return int(std::count_if(m_iotDevList.cbegin(), m_iotDevList.cend(),
                             [](const DeviceTile *tile) { return !tile->isHidden(); }));
}

void DeviceListView::tileClick(int itemIndex, int tag)
{
    DeviceTile *const clicked = fGet(itemIndex);
    const QWidget *focus = QApplication::focusWidget();
    const bool focusOnTile = clicked && focus && (focus == clicked || clicked->isAncestorOf(focus));
    setFocus();
    emit onIotDevClick(itemIndex, tag);
    // The handler may have cleared or shrunk the list.
    DeviceTile *tile = fGet(itemIndex);
    if (focusOnTile && tile != clicked) {
        // Its tile is gone: the keyboard goes on with the next one.
        int next = nextShownTile(itemIndex - 1, 1);
        if (next < 0)
            next = nextShownTile(itemIndex, -1);
        focusTile(next);
        return;
    }
    if (!tile)
        return;
    switch (tag) {
    case DeviceTile::TagBack:
    case DeviceTile::TagRefresh:
        selectRow(itemIndex);
        if (tile->smallState()) {
            tile->setSmallState(false);
            relay();
        }
        break;
    case DeviceTile::TagName:
        tile->setSmallState(!tile->smallState());
        relay();
        break;
    default:
        break;
    }
}

void DeviceListView::selectRow(int index)
{
    m_nowIotDevIndex = index;
    m_anchorIndex = index;
    m_selection.setCurrentIndex(m_model.index(index), QItemSelectionModel::ClearAndSelect);
}

void DeviceListView::selectRange(int index)
{
    // From the anchor (the last tile chosen alone or by Ctrl) to Index, the
    // tiles the filter shows; the anchor stays for the next Shift step.
    const int anchor = fGet(m_anchorIndex) ? m_anchorIndex : index;
    QItemSelection range;
    for (int row = std::min(anchor, index); row <= std::max(anchor, index); ++row)
        if (DeviceTile *tile = fGet(row); tile && tile->listed())
            range.select(m_model.index(row), m_model.index(row));
    m_nowIotDevIndex = index;
    m_anchorIndex = anchor;
    m_selection.select(range, QItemSelectionModel::ClearAndSelect);
    m_selection.setCurrentIndex(m_model.index(index), QItemSelectionModel::NoUpdate);
}

void DeviceListView::tileSelectClick(int itemIndex, Qt::KeyboardModifiers modifiers)
{
    DeviceTile *tile = fGet(itemIndex);
    if (!tile)
        return;
    if (modifiers & Qt::ShiftModifier) {
        selectRange(itemIndex);
    } else {
        m_nowIotDevIndex = itemIndex;
        m_anchorIndex = itemIndex;
        m_selection.setCurrentIndex(m_model.index(itemIndex), QItemSelectionModel::Toggle);
    }
    tile->ensureControls();
    tile->show();
    tile->setFocus(Qt::MouseFocusReason);
    showTilesInView();
}

void DeviceListView::selectAllShown()
{
    QItemSelection all;
    for (int row = 0; row < count(); ++row)
        if (m_iotDevList.at(row)->listed())
            all.select(m_model.index(row), m_model.index(row));
    m_selection.select(all, QItemSelectionModel::ClearAndSelect);
}

QList<quint64> DeviceListView::selectedIds() const
{
    // The list removes an entry before its model says so: while the
    // selection still follows, a row may lie past the list's end.
    const int listed = m_model.devices().count();
    QList<int> rows;
    for (const QModelIndex &index : m_selection.selectedRows())
        if (DeviceTile *tile = fGet(index.row()); tile && tile->listed() && index.row() < listed)
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    QList<quint64> ids;
    for (int row : rows)
        ids << m_model.record(row).id;
    return ids;
}

void DeviceListView::showSelection(const QItemSelection &selected, const QItemSelection &deselected)
{
    for (const QModelIndex &index : deselected.indexes())
        if (DeviceTile *tile = fGet(index.row()); tile && tile->clickState())
            tile->setClickState(false);
    for (const QModelIndex &index : selected.indexes())
        if (DeviceTile *tile = fGet(index.row()))
            tile->setClickState(true);
}

bool DeviceListView::applyFilter(int index)
{
    DeviceTile *tile = fGet(index);
    const bool listed = m_filter.acceptsSourceRow(index);
    if (!tile || tile->listed() == listed)
        return false;
    tile->setListed(listed);
    return true;
}

void DeviceListView::setFilterText(const QString &text)
{
    m_filter.setFilterText(text);
    bool shownChanged = false;
    for (int i = 0; i < count(); ++i)
        shownChanged = applyFilter(i) || shownChanged;
    if (shownChanged)
        relay();
}

int DeviceListView::nextShownTile(int index, int step) const
{
    for (int i = index + step; i >= 0 && i < count(); i += step)
        if (m_iotDevList.at(i)->listed())
            return i;
    return -1;
}

int DeviceListView::pageFrom(int index, int direction) const
{
    // The last shown tile no further than a view's height away.
    int to = nextShownTile(index, direction);
    if (to < 0)
        return -1;
    const int start = m_iotDevList.at(index >= 0 && index < count() ? index : to)->y();
    for (int next = nextShownTile(to, direction); next >= 0; next = nextShownTile(next, direction)) {
        if (std::abs(m_iotDevList.at(next)->y() - start) >= viewport()->height())
            break;
        to = next;
    }
    return to;
}

int DeviceListView::focusedTileIndex() const
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto *tile = qobject_cast<DeviceTile *>(w); tile && m_iotDevList.value(tile->m_index) == tile)
            return tile->m_index;
        if (w == this)
            break;
    }
    DeviceTile *const now = fGet(m_nowIotDevIndex);
    return now && now->listed() && now->clickState() ? m_nowIotDevIndex : -1;
}

void DeviceListView::focusTile(int index)
{
    DeviceTile *tile = fGet(index);
    if (!tile || !tile->listed())
        return;
    selectRow(index);
    ensureWidgetVisible(tile, 0, Gap);
    tile->ensureControls();
    tile->show();
    tile->setFocus(Qt::OtherFocusReason);
    // The tile that had the keyboard may lie out of view now.
    showTilesInView();
}

void DeviceListView::keyPressEvent(QKeyEvent *event)
{
    const int from = focusedTileIndex();
    int to = -1;
    if (event->matches(QKeySequence::SelectAll)) {
        selectAllShown();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Down:
        to = nextShownTile(from, 1);
        break;
    case Qt::Key_Up:
        to = from < 0 ? nextShownTile(-1, 1) : nextShownTile(from, -1);
        break;
    case Qt::Key_Home:
        to = nextShownTile(-1, 1);
        break;
    case Qt::Key_End:
        to = nextShownTile(count(), -1);
        break;
    case Qt::Key_PageDown:
        to = pageFrom(from, 1);
        break;
    case Qt::Key_PageUp:
        to = from < 0 ? nextShownTile(-1, 1) : pageFrom(from, -1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Folds and unfolds the tile, as its arrow does.
        if (DeviceTile *tile = fGet(from); tile && tile->smallState() == (event->key() == Qt::Key_Right)) {
            tile->setSmallState(event->key() == Qt::Key_Left);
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
        if (DeviceTile *tile = fGet(to); tile && tile->listed()) {
            selectRange(to);
            ensureWidgetVisible(tile, 0, Gap);
            tile->ensureControls();
            tile->show();
            tile->setFocus(Qt::OtherFocusReason);
            showTilesInView();
        }
    } else {
        focusTile(to);
    }
    event->accept();
}

void DeviceListView::showTileMenu(int itemIndex, const QPoint &globalPos)
{
    if (!m_model.devices().isValidIndex(itemIndex))
        return;
    const DeviceRecord &device = m_model.record(itemIndex);
    // The list may change while the menu is open: the device is found again by its id.
    const quint64 id = device.id;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnu_Device"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [this, menu, id](const char *key, int tag, bool enabled) {
        QAction *action = menu->addAction(langText(key));
        action->setEnabled(enabled);
        action->setData(tag);
        connect(action, &QAction::triggered, this, [this, id, tag] {
            const DeviceList &list = m_model.devices();
            if (const int row = list.indexOfId(id); row >= 0)
                tileClick(row, tag);
            // Chosen from its menu, the tile keeps the keyboard.
            if (DeviceTile *tile = fGet(list.indexOfId(id)); tile && tile->isVisible())
                tile->setFocus(Qt::PopupFocusReason);
        });
    };
    add("lang_Menu_DevConnect", DeviceTile::TagBack, true);
    add("lang_Lbl_DevWebsite", DeviceTile::TagOpenURL, true);
    add("lang_Lbl_DevRefresh", DeviceTile::TagRefresh, true);
    add("lang_Lbl_DevRestart", DeviceTile::TagRestart, !device.remote);
    // The selection when the tile is part of it, else the tile alone.
    QList<quint64> batch = selectedIds();
    if (!batch.contains(id))
        batch = {id};
    QAction *apply = menu->addAction(langText("lang_Menu_BatchSettings"));
    apply->setObjectName(QStringLiteral("mi_TileBatchSettings"));
    connect(apply, &QAction::triggered, this, [this, batch] { emit batchSettingsRequested(batch); });
    menu->addSeparator();
    add("lang_Lbl_DevDevDel", DeviceTile::TagDelete, true);
    menu->popup(globalPos);
}

void DeviceListView::relay()
{
    // Tile tops live in content coordinates here, so the stack is the same
    // at any scroll position.
    int top = Gap;
    for (DeviceTile *tile : std::as_const(m_iotDevList)) {
        if (!tile->listed())
            continue;
        tile->move(DeviceTile::TileLeft, top);
        top += tile->height() + Gap;
    }
    fitContent();
    showTilesInView();
}

void DeviceListView::renumber()
{
    for (int i = 0; i < count(); ++i) {
        m_iotDevList.at(i)->m_index = i;
        m_iotDevList.at(i)->setObjectName(QStringLiteral("IOTDev_%1").arg(i));
    }
    relay();
}

void DeviceListView::fitContent()
{
    int bottom = Gap;
    for (qsizetype i = m_iotDevList.size() - 1; i >= 0; --i) {
        if (m_iotDevList.at(i)->listed()) {
            bottom = m_iotDevList.at(i)->geometry().bottom() + 1 + Gap;
            break;
        }
    }
    m_content->resize(viewport()->width(), bottom);
}

void DeviceListView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Tiles added before the box had its final size keep their full width.
    fitContent();
    showTilesInView();
}

QRect DeviceListView::visibleContent() const
{
    // In content coordinates, with a tile's room more above and below for
    // smooth scrolling.
    return QRect(0, verticalScrollBar()->value() - DeviceTile::ExpandedHeight, viewport()->width(),
                 viewport()->height() + 2 * DeviceTile::ExpandedHeight);
}

void DeviceListView::showTilesInView()
{
    const QRect visible = visibleContent();
    // A tile that holds the keyboard stays, or the focus would jump away.
    const QWidget *focus = QApplication::focusWidget();
    for (DeviceTile *tile : std::as_const(m_iotDevList)) {
        const bool show = tile->listed()
                          && (tile->geometry().intersects(visible)
                              || (focus && (focus == tile || tile->isAncestorOf(focus))));
        if (show && !tile->controlsMade())
            tile->ensureControls();
        if (tile->isHidden() == show)
            tile->setVisible(show);
    }
}

void DeviceListView::wheelEvent(QWheelEvent *event)
{
    verticalScrollBar()->triggerAction(event->angleDelta().y() < 0 ? QAbstractSlider::SliderSingleStepAdd
                                                                   : QAbstractSlider::SliderSingleStepSub);
    event->accept();
}
