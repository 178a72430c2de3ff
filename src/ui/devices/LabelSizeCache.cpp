#include "devices/LabelSizeCache.h"

#include <QLabel>

void LabelSizeCache::fit(QLabel *label)
{
    label->ensurePolished();
    if (label->textFormat() != Qt::PlainText || label->wordWrap() || label->margin() != 0 || label->indent() != -1
        || label->frameWidth() != 0 || !label->contentsMargins().isNull()) {
        label->adjustSize();
        return;
    }
    Key key{label->metaObject(), label->logicalDpiY(), label->font(), label->text()};
    if (const auto it = m_sizes.constFind(key); it != m_sizes.cend()) {
        label->resize(*it);
        return;
    }
    label->adjustSize();
    if (m_sizes.size() >= MaxSizes)
        m_sizes.clear();
    m_sizes.insert(std::move(key), label->size());
}
