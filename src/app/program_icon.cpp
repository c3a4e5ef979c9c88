#include "program_icon.h"

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 256}) icon.addFile(QStringLiteral(":/icons/mazeko-%1.png").arg(size), QSize(size, size));
    return icon;
}

QPixmap ProgramEmblem() { return QPixmap(QStringLiteral(":/icons/mazeko-64.png")); }
