#include "program_icon.h"

#include "program_icon_pixels.h"

#include <QImage>

namespace {

// A pixmap over the built-in pixels, which are shared, not copied or converted.
QPixmap PixmapOf(const IconPixels& icon) {
    return QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(icon.argb), icon.size, icon.size,
                                     qsizetype(icon.size) * 4, QImage::Format_ARGB32),
                              Qt::NoFormatConversion);
}

QPixmap PixmapOfSize(int size) {
    for (const IconPixels& icon : kProgramIconPixels)
        if (icon.size == size) return PixmapOf(icon);
    return {};
}

}  // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (const IconPixels& pixels : kProgramIconPixels) icon.addPixmap(PixmapOf(pixels));
    return icon;
}

QPixmap ProgramEmblem(qreal devicePixelRatio) {
    // At scale 2 the 128 px image, drawn at 64 logical pixels: scaling 64 px up blurs it.
    const bool sharp = devicePixelRatio > 1.0;
    QPixmap emblem = PixmapOfSize(sharp ? 128 : 64);
    emblem.setDevicePixelRatio(sharp ? 2.0 : 1.0);
    return emblem;
}
