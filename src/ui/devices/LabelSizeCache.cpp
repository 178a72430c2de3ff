#include "devices/LabelSizeCache.h"

#include <QLabel>
#include <QStyle>

namespace {

// What adjustSize() gives such a label, from one layout of its text: a
// label measures itself three times (its size hint and both ends of its
// minimum size hint), which for one unwrapped line come out the same.
QSize plainTextSize(const QLabel *label)
{
    const QString text = label->text();
    const Qt::LayoutDirection direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = int(QStyle::visualAlignment(direction, label->alignment())
                          & ~(Qt::AlignVCenter | Qt::AlignHCenter));
    const QRect bounds = label->fontMetrics().boundingRect(0, 0, 2000, 2000, flags, text);
    return bounds.size().expandedTo(label->minimumSize());
}

} // namespace

void LabelSizeCache::fit(QLabel *label)
{
    label->ensurePolished();
    if (label->textFormat() != Qt::PlainText || label->wordWrap() || label->margin() != 0 || label->indent() != -1
        || label->frameWidth() != 0 || !label->contentsMargins().isNull() || label->buddy()
        || label->text().isEmpty()) {
        label->adjustSize();
        return;
    }
    Key key{label->metaObject(), label->logicalDpiY(), label->font(), label->text()};
    if (const auto it = m_sizes.constFind(key); it != m_sizes.cend()) {
        label->resize(*it);
        return;
    }
    const QSize size = plainTextSize(label);
    label->resize(size);
    if (m_sizes.size() >= MaxSizes)
        m_sizes.clear();
    m_sizes.insert(std::move(key), size);
}
