#pragma once
// The program's own pictures, drawn as vector art and rendered at the size a
// control needs and at the device pixel ratio of the screen, so nothing is
// blown up on a high-density screen.

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

// Name is the picture's file name without ".svg"; a name that does not exist
// gives a null image. Size is in logical pixels; the result holds
// size * ratio device pixels and carries the ratio.
QImage assetImage(const QString &name, const QSize &size, qreal ratio = 1.0);
QImage assetImage(const QString &name); // at its drawn size, ratio 1
// The size the picture is drawn at; empty for a name that does not exist.
QSize assetSize(const QString &name);
// Rendered once per name, size and ratio; later calls share the pixmap.
QPixmap assetPixmap(const QString &name, const QSize &size, qreal ratio);
// At the highest device pixel ratio of the screens.
QPixmap assetPixmap(const QString &name, const QSize &size);
QPixmap assetPixmap(const QString &name);
// The same with the pictures' blue (#185899) drawn in accent instead, for
// icons that stand on a button of the palette's colours.
QPixmap accentAssetPixmap(const QString &name, const QSize &size, const QColor &accent);

// The welcome pictures that the build also writes as files into img/ beside
// the program, where a user may replace them. fileName is such a file's
// name ("Welcom_cn.png"); the built-in picture it stands for, or an empty
// string for another name.
QString assetForPictureFile(const QString &fileName);
// What to show for a picture file the user may have replaced: the file as it
// was given, unless it is still the built-in picture the build wrote, which
// then comes from the vector art at the screens' device pixel ratio.
QPixmap pictureFromFile(const QString &fileName, QImage file);
// The same from the file's bytes: when they are still those the build
// wrote, the built-in picture, with nothing to decode; null when the bytes
// are no picture.
QPixmap pictureFromFileBytes(const QString &fileName, const QByteArray &bytes);
