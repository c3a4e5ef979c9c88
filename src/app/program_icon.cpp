#include "program_icon.h"

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addFile(QStringLiteral(":/icons/mazeko-%1.png").arg(size), QSize(size, size));
    return icon;
}

QPixmap ProgramEmblem(qreal devicePixelRatio) {
    // At scale 2 the 128 px image, drawn at 64 logical pixels: scaling 64 px up blurs it.
    const bool sharp = devicePixelRatio > 1.0;
    QPixmap emblem(sharp ? QStringLiteral(":/icons/mazeko-128.png") : QStringLiteral(":/icons/mazeko-64.png"));
    emblem.setDevicePixelRatio(sharp ? 2.0 : 1.0);
    return emblem;
}
