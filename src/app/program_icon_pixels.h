#pragma once

#include <QtGlobal>

#include <span>

// The program icon's pixels in each size, made at build time from resources/icons/*.png
// (make_icon_pixels.cpp): decoding the PNGs cost a tenth of the window's start, and every
// size is needed before the window shows, for the window system's icon property. Not
// premultiplied, as that property wants them.
struct IconPixels {
    int size;             // width and height
    const quint32* argb;  // size × size pixels, ARGB (not premultiplied), rows top to bottom
};

extern const std::span<const IconPixels> kProgramIconPixels;  // smallest first
