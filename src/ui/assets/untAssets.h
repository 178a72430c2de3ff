#pragma once
// The program's own pictures, drawn as vector art and rendered at the size a
// control needs.

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

// Name is the picture's file name without ".svg"; a name that does not exist
// gives a null image.
QImage AssetImage(const QString &name, const QSize &size);
QImage AssetImage(const QString &name); // at its drawn size
QPixmap AssetPixmap(const QString &name, const QSize &size);
QPixmap AssetPixmap(const QString &name);
