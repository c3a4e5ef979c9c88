#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace files {

// A file name's bytes as a QString path and back, without loss, whatever the locale: valid
// UTF-8 as its characters, and each other byte as the lone surrogate U+DC80 + byte (as
// Python's surrogateescape does), which no decoded text holds. Qt's QFile::encodeName
// and decodeName put U+FFFD for such a byte (a Latin-1 é, Shift_JIS from a Windows
// archive), and then the name finds no file.
QString PathFromNative(QByteArrayView name);
QByteArray NativePath(QStringView path);

// Whether the unit stands for a byte of a name that is not UTF-8, and which.
constexpr bool IsEscapedByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }
constexpr unsigned char EscapedByte(char16_t unit) { return static_cast<unsigned char>(unit - 0xDC00); }

}  // namespace files
