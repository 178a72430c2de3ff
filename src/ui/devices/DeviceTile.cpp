#include "devices/DeviceTile.h"

#include "devices/DeviceListModel.h"
#include "devices/LabelSizeCache.h"
#include "devices/TilePictures.h"
#include "session/ProgramTexts.h"
#include "widgets/Accessibility.h"
#include "widgets/Controls.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <optional>
#include <tuple>

namespace {

constexpr int SeparatorFromBottom = 27;

// The keys that press a focused tile or link, as they press a button.
bool isPressKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

} // namespace

DeviceTile::DeviceTile(QWidget *parent, bool deferControls, LabelSizeCache *labelSizes)
    : QFrame(parent), m_labelSizes(labelSizes)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    SchemeFill::attach(this, ColorScheme::Role::Surface);
    setGeometry(TileLeft, 0, TileWidth, ExpandedHeight);
    // Its labels and pictures show the same cursor and, but for the name,
    // the same font; the links set their own.
    setCursor(Qt::PointingHandCursor);
    setFont(cardFont(9, false));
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
    m_imgBack = makeImage(0, 0);
    m_imgBack->resize(size());
    // Its canvas covers the whole tile: nothing need be painted below it.
    m_imgBack->setAttribute(Qt::WA_OpaquePaintEvent);
    // Drawn whenever it is painted, straight onto the window: a list of
    // hundreds of tiles draws only those that come into view, and keeps no
    // copy of their pixels.
    m_imgBack->setPainterDrawer([this](QPainter &painter) { paintBackground(painter); });
    m_imgDevIco = makeImage(8, 10);
    m_imgArrow = makeImage(235, 10);
    m_lblDevName = makeLabel(38, 12, 12, true, m_nameText);

    m_imgDevIco1 = makeImage(37, 45);
    m_lblDevIoCount1 = makeLabel(56, 45, 9, false, langText(QStringLiteral("lang_Lbl_IOCount")));
    m_lblDevIoCount = makeLabel(136, 45, 9, false, m_ioCountText);
    m_imgDevIco2 = makeImage(37, 63);
    m_lblDevId1 = makeLabel(56, 63, 9, false, langText(QStringLiteral("lang_Lbl_DevID")));
    m_lblDevId = makeLabel(136, 63, 9, false, m_idText);
    m_imgDevIco3 = makeImage(37, 80);
    m_lblDevMac1 = makeLabel(56, 81, 9, false, langText(QStringLiteral("lang_Lbl_DevMAC")));
    m_lblDevMac = makeLabel(136, 81, 9, false, m_macText);
    m_imgDevIco4 = makeImage(37, 99);
    m_lblDevDevIp1 = makeLabel(56, 99, 9, false, langText(QStringLiteral("lang_Lbl_DevIP")));
    m_lblDevDevIp = makeLabel(136, 99, 9, false, m_ipText);

    m_lblTcpState = makeLabel(10, 123, 9, false, m_stateText);
    m_lblDevDel = makeLink(83, 123, QStringLiteral("lang_Lbl_DevDevDel"));
    m_lblDevOpenUrl = makeLink(115, 123, QStringLiteral("lang_Lbl_DevWebsite"));
    m_lblDevReState = makeLink(170, 123, QStringLiteral("lang_Lbl_DevRefresh"));
    m_lblDevReStart = makeLink(225, 123, QStringLiteral("lang_Lbl_DevRestart"));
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
        link->setFocusable(!m_folded);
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

QLabel *DeviceTile::makeLabel(int left, int top, int pointSize, bool bold, const QString &text)
{
    auto *label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    if (pointSize != 9 || bold)
        label->setFont(cardFont(pointSize, bold));
    label->setGeometry(left, top, 185, 16);
    label->installEventFilter(this);
    label->setText(text);
    fitLabel(label);
    return label;
}

LinkLabel *DeviceTile::makeLink(int left, int top, const QString &key)
{
    auto *link = new LinkLabel(this);
    link->setTextFormat(Qt::PlainText);
    link->setGeometry(left, top, 185, 16);
    link->installEventFilter(this);
    link->setText(langText(key));
    fitLabel(link);
    return link;
}

CanvasWidget *DeviceTile::makeImage(int left, int top)
{
    auto *image = new CanvasWidget(this);
    image->setGeometry(left, top, 24, 24);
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

void DeviceTile::fitLabel(QLabel *label)
{
    if (m_labelSizes)
        m_labelSizes->fit(label);
    else
        label->adjustSize();
}

DeviceTile::Action DeviceTile::actionOf(const QWidget *child) const
{
    if (child == m_lblDevName || child == m_imgArrow)
        return Action::Fold;
    if (child == m_lblDevOpenUrl)
        return Action::OpenWebsite;
    if (child == m_lblDevReState)
        return Action::Refresh;
    if (child == m_lblDevReStart)
        return Action::Restart;
    if (child == m_lblDevDel)
        return Action::Delete;
    return Action::Connect;
}

QWidget *DeviceTile::actionWidget(Action action)
{
    ensureControls();
    switch (action) {
    case Action::Fold: return m_lblDevName;
    case Action::OpenWebsite: return m_lblDevOpenUrl;
    case Action::Refresh: return m_lblDevReState;
    case Action::Restart: return m_lblDevReStart;
    case Action::Delete: return m_lblDevDel;
    case Action::Connect: break;
    }
    return m_imgBack;
}

QLabel *DeviceTile::nameLabel()
{
    ensureControls();
    return m_lblDevName;
}

QLabel *DeviceTile::ioCountLabel()
{
    ensureControls();
    return m_lblDevIoCount;
}

QLabel *DeviceTile::idLabel()
{
    ensureControls();
    return m_lblDevId;
}

QLabel *DeviceTile::macLabel()
{
    ensureControls();
    return m_lblDevMac;
}

QLabel *DeviceTile::tcpStateLabel()
{
    ensureControls();
    return m_lblTcpState;
}

LinkLabel *DeviceTile::restartLink()
{
    ensureControls();
    return m_lblDevReStart;
}

void DeviceTile::setPictures(const TilePictures *pictures)
{
    m_pictures = pictures;
    showPictures();
}

void DeviceTile::showPictures()
{
    if (!m_imgBack || !m_pictures)
        return;
    m_imgDevIco->setPicture(m_pictures->device);
    loadArrow();
    m_imgDevIco1->setPicture(m_pictures->countsRow);
    m_imgDevIco2->setPicture(m_pictures->idRow);
    m_imgDevIco3->setPicture(m_pictures->macRow);
    m_imgDevIco4->setPicture(m_pictures->addressRow);
}

void DeviceTile::loadArrow()
{
    if (m_pictures && m_imgArrow)
        m_imgArrow->setPicture(m_folded ? m_pictures->foldedArrow : m_pictures->unfoldedArrow);
}

void DeviceTile::setSelected(bool selected)
{
    m_selected = selected;
    drawBackground();
}

void DeviceTile::setFolded(bool folded)
{
    m_folded = folded;
    loadArrow();
    updateLinkFocus();
    resize(width(), folded ? CollapsedHeight : ExpandedHeight);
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
        m_imgAddrMark->installEventFilter(this);
    }
    if (m_imgAddrMark) {
        // A conflict outweighs the milder mark.
        const bool conflict = marks & DeviceListModel::ConflictMark;
        const int badge = conflict ? 2 : marks ? 1 : 0;
        if (badge != 0 && badge != badgeBefore) {
            const QPixmap picture = !m_pictures ? QPixmap()
                                    : conflict  ? m_pictures->conflict
                                                : m_pictures->offSubnet;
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

void DeviceTile::paintBackground(QPainter &painter)
{
    const ColorScheme scheme = ColorScheme::current();
    const QColor frame = scheme.color(ColorScheme::Role::TileFrame);
    drawSectionFrame(painter, width() - 1, height() - 1,
                     scheme.color(m_selected ? ColorScheme::Role::TileSelected : ColorScheme::Role::Surface), frame);
    if (!m_folded)
        drawDotLine(painter, 0, height() - SeparatorFromBottom, width(), height() - SeparatorFromBottom, frame);
    if (hasFocus()) {
        // The keyboard's place in the list: a ring inside the frame.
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

bool DeviceTile::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->parent() != this)
        return QFrame::eventFilter(watched, event);
    auto *link = qobject_cast<LinkLabel *>(widget);
    if (link && isPressKey(event) && link->linkEnabled()) {
        emit actionRequested(m_row, actionOf(widget));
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
            emit actionRequested(m_row, (link && !link->linkEnabled()) ? Action::Connect : actionOf(widget));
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
    emit actionRequested(m_row, remove ? Action::Delete : Action::Connect);
    if (had && had->isVisible() && had->window() == window() && (had == this || isAncestorOf(had)))
        had->setFocus(Qt::OtherFocusReason);
}

void DeviceTile::contextMenuEvent(QContextMenuEvent *event)
{
    // From the menu key the menu opens over the tile, not at the mouse.
    if (event->reason() == QContextMenuEvent::Keyboard)
        showMenu();
    else
        emit menuRequested(m_row, event->globalPos());
    event->accept();
}

void DeviceTile::showMenu()
{
    emit menuRequested(m_row, mapToGlobal(QPoint(38, 30)));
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
    emit selectionChangeRequested(m_row, mods);
    return true;
}

void DeviceTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !selectClick(event))
        emit actionRequested(m_row, Action::Connect);
    QFrame::mouseReleaseEvent(event);
}

