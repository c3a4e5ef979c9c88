#pragma once

// The window's fonts are named as on the desktop the program was designed for; maps them
// to the Japanese fonts that the set-up installs.
void RegisterFontSubstitutes();
