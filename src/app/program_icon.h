#pragma once

#include <QIcon>
#include <QPixmap>

// The program icon in every size it is drawn at, for title bars and the task bar.
QIcon ProgramIcon();

// The 64 × 64 emblem of the About box, drawn for a screen of this device-pixel ratio.
QPixmap ProgramEmblem(qreal devicePixelRatio);
