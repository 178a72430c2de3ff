#pragma once
// Where the pictures come from, one implementation per build: the vector art
// rendered at run time (AssetsSvg.cpp) or the build's renderings of it
// (AssetsPng.cpp). Assets.cpp keeps what both share: the cache, the screens'
// ratio and the welcome picture files.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

namespace AssetSource {

// The picture at size and ratio; null for a name that does not exist.
QImage render(const QString &name, const QSize &size, qreal ratio);
// The same always made from the vector art, where the build has it; render
// may read a rendering the build made of it.
QImage renderVector(const QString &name, const QSize &size, qreal ratio);
// At the size it is drawn at, which goes to drawnSize.
QImage renderAtDrawnSize(const QString &name, qreal ratio, QSize *drawnSize);
QSize drawnSize(const QString &name);
// With the pictures' blue (#185899) drawn in accent instead.
QImage renderInAccent(const QString &name, const QSize &size, qreal ratio, const QColor &accent);

} // namespace AssetSource
