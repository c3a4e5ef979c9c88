// Build tool: writes the pixels of square PNG icons as a C++ source for
// program_icon_pixels.h, smallest first.
//   make_icon_pixels OUTPUT.cpp ICON.png ...
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icon_pixels OUTPUT.cpp ICON.png ...\n");
        return 2;
    }
    std::vector<QImage> icons;
    for (int i = 2; i < argc; ++i) {
        QImage image(QString::fromLocal8Bit(argv[i]));
        if (image.isNull() || image.width() != image.height()) {
            std::fprintf(stderr, "make_icon_pixels: %s is not a square image\n", argv[i]);
            return 1;
        }
        // ARGB32 makes each pixel one 32-bit value, not premultiplied, which is what lets the loop
        // below read a scan line as quint32 whatever format the PNG had.
        icons.push_back(image.convertToFormat(QImage::Format_ARGB32));
    }
    std::sort(icons.begin(), icons.end(), [](const QImage& a, const QImage& b) { return a.width() < b.width(); });

    QByteArray out = "// Made by make_icon_pixels from the program's PNG icons; not to be edited.\n"
                     "#include \"program_icon_pixels.h\"\n\nnamespace {\n";
    for (const QImage& icon : icons) {
        // The width names the array, so each width may be given only once: two 32-pixel icons
        // would both define kIcon32.
        out += "\nalignas(64) constexpr quint32 kIcon" + QByteArray::number(icon.width()) + "[] = {";
        for (int y = 0; y < icon.height(); ++y) {
            const auto* row = reinterpret_cast<const quint32*>(icon.constScanLine(y));
            for (int x = 0; x < icon.width(); ++x) {
                // A new source line starts at x = 0, 8, 16 and so on, so each pixel row also
                // begins on a line of its own.
                out += (x % 8 == 0) ? "\n   " : "";
                // Padding keeps all eight digits visible: a pixel of value 0xff is written as
                // 0x000000ff.
                out += " 0x" + QByteArray::number(row[x], 16).rightJustified(8, '0') + ",";
            }
        }
        out += "\n};\n";
    }
    out += "\nconstexpr IconPixels kIcons[] = {";
    for (const QImage& icon : icons) {
        const QByteArray size = QByteArray::number(icon.width());
        out += "\n    {" + size + ", kIcon" + size + "},";
    }
    out += "\n};\n\n}  // namespace\n\nconst std::span<const IconPixels> kProgramIconPixels(kIcons);\n";

    QFile file(QString::fromLocal8Bit(argv[1]));
    // Comparing the count makes a write that takes fewer bytes than the text has end with exit
    // code 1, like a file that cannot be opened.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        std::fprintf(stderr, "make_icon_pixels: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
