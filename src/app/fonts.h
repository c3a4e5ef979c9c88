#pragma once

#include <QFont>
#include <QString>

// The window's fonts are named as on the desktop the program was designed for; maps them
// to the Japanese fonts that the set-up installs.
void RegisterFontSubstitutes();

// A font of one of the design's families at `pixelSize`, naming the first of its substitutes
// that is installed (the design's name when none is). Asked for a family that is not
// installed, Qt first has fontconfig sort every font as that family's fallbacks, once for
// each script shown: the dearest part of the window's start.
QFont DesignFont(const QString& family, int pixelSize);
