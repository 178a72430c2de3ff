#pragma once
// Sizes labels to their texts as adjustSize() does. Laying a text out is the
// dearest part of building a tile, and most texts (captions, links, the
// no-info and state texts) are the same on every tile, so each size is
// measured once per kind of label, screen resolution, font and text. A list
// view keeps one for its tiles.

#include <QFont>
#include <QHash>
#include <QSize>
#include <QString>

class QLabel;
struct QMetaObject;

class LabelSizeCache
{
public:
    // Only plain one-line labels without frame, margin, indent or buddy,
    // measuring as QLabel does, as on the tiles, come from the cache, and
    // are measured from one layout of their text; anything else is measured
    // by adjustSize() each time.
    void fit(QLabel *label);

private:
    struct Key
    {
        const QMetaObject *kind;
        int dpi;
        QFont font;
        QString text;
        bool operator==(const Key &other) const
        {
            return kind == other.kind && dpi == other.dpi && text == other.text && font == other.font;
        }
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.kind, key.dpi, key.font, key.text);
        }
    };
    // Texts that change (names, addresses) would make it grow without end.
    static constexpr int MaxSizes = 4096;

    QHash<Key, QSize> m_sizes;
};
