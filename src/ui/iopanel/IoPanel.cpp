#include "IoPanel.h"

#include "PanelParts.h"
#include "widgets/Controls.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include <utility>

namespace {

// Title band across the top of a panel; the image fills the panel.
void drawTitleBand(QPainter &painter, QWidget *panel, int bandHeight)
{
    const ColorScheme scheme = ColorScheme::current();
    drawSectionFrame(painter, panel->width() - 1, bandHeight - 1, scheme.color(ColorScheme::Role::Section),
                     scheme.color(ColorScheme::Role::SectionBorder));
}

// Removed children go later: the event that asked for the rebuild may still
// be running in one of them.
template <typename T>
void releaseItems(QObject *panel, QList<T *> &items)
{
    for (T *item : std::exchange(items, {})) {
        QObject::disconnect(item, nullptr, panel, nullptr);
        item->hide();
        item->deleteLater();
    }
}

} // namespace

IoPanel::IoPanel(QWidget *parent, const GridShape &shape, int titleLeft, const char *titleKey)
    : QFrame(parent), m_shape(shape)
{
    makePanelFrame(this);
    m_imgTitle = new CanvasWidget(this);
    m_imgTitle->setGeometry(rect());
    m_lblTitle = makePanelTitle(this, titleLeft, 3, cardFont(10, false), titleKey);
    m_imgTitle->setObjectName(QStringLiteral("FImg_Title"));
    // As large as the panel but for a band and a line: painted straight
    // onto the window, so no copy of the panel's pixels is kept.
    m_imgTitle->setPainterDrawer([this](QPainter &painter) { paintTitle(painter); });
    m_lblTitle->setObjectName(QStringLiteral("FLbl_Title"));
}

QWidget *IoPanel::unit(int index) const
{
    return (index >= 0 && index < m_units.size()) ? m_units.at(index) : nullptr;
}

void IoPanel::createItems(int count)
{
    removeItems();
    m_units.reserve(count);
    for (int i = 0; i < count; ++i) {
        QWidget *unit = createUnit(i);
        unit->setFixedSize(m_shape.unit);
        unit->show();
        m_units.append(unit);
    }
}

void IoPanel::removeItems()
{
    // The grid goes with its units; the next layout makes a new one.
    delete m_grid;
    m_grid = nullptr;
    releaseItems(this, m_units);
}

void IoPanel::setItemsCount(int value)
{
    createItems(std::max(0, value));
    gridLayout();
}

void IoPanel::gridLayout()
{
    constexpr int gap = Spacing / 2;
    const QSize unit = m_shape.unit;
    const int columns = (width() - m_shape.widthReserve) / (unit.width() + Spacing);
    if (columns <= 0)
        return;
    const int count = int(m_units.size());
    const int rows = count / columns + (count % columns != 0 ? 1 : 0);
    const int needed = m_shape.top + rows * (unit.height() + gap) - gap + m_shape.bottom;
    if (height() != needed) {
        // Fixed, so that a layout holding the panel keeps this height.
        setFixedHeight(needed);
        emit heightChanged(needed);
    }
    // The height report may have rebuilt the units; lay out what is there
    // now. A stretching last row and column keep the units at the top left
    // whatever room the panel gives.
    delete m_grid;
    m_grid = new QGridLayout(this);
    m_grid->setSizeConstraint(QLayout::SetNoConstraint);
    m_grid->setContentsMargins(LeftMargin + gap, m_shape.top, 0, 0);
    m_grid->setSpacing(gap);
    for (int i = 0; i < m_units.size(); ++i)
        m_grid->addWidget(m_units.at(i), i / columns, i % columns);
    const int usedRows = int(m_units.size()) / columns + 1;
    m_grid->setColumnStretch(columns, 1);
    m_grid->setRowStretch(usedRows, 1);
    m_grid->activate();
}

void IoPanel::drawTitle()
{
    m_imgTitle->setGeometry(rect());
    m_imgTitle->invalidateCanvas();
    m_imgTitle->lower();
}

void IoPanel::paintTitle(QPainter &painter)
{
    drawTitleBand(painter, this, TitleHeight);
}

void IoPanel::sizeChange()
{
    gridLayout();
    // At the size the layout gave; a hidden panel has no resize event yet.
    drawTitle();
}

void IoPanel::resizeEvent(QResizeEvent *event)
{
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
