#pragma once
// The pictures a device tile shows, made once by whoever has the artwork and
// shared by every tile; a tile without them shows no icons and its address
// badge as a sign.

#include <QPixmap>

struct TilePictures
{
    QPixmap device;         // 24 px, left of the name
    QPixmap foldedArrow;    // 24 px: the tile is folded, a click unfolds it
    QPixmap unfoldedArrow;  // 24 px: the tile is unfolded
    // 16 px, left of the caption of each row.
    QPixmap countsRow;
    QPixmap idRow;
    QPixmap macRow;
    QPixmap addressRow;
    // 16 px badges of the address marks.
    QPixmap conflict;
    QPixmap offSubnet;
};
