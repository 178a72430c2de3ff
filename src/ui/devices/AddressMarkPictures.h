#pragma once
// The badges of the address marks, handed in by the window that has the
// pictures; without them a badge shows a sign.

#include <QPixmap>

struct AddressMarkPictures
{
    QPixmap conflict;
    QPixmap offSubnet;
};
