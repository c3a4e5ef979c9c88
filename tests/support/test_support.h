/*
 * Carries test data between files, Qt strings and UTF-16 standard strings, keeping the full
 * length, so that NULs and unpaired surrogates in a fixture are not cut off.
 */
#pragma once

// Small helpers shared by the test suites.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

#include <string>

namespace test_support {

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed check ends this helper and marks the case as failed, but the calling case goes on
    // after the call.
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives this text, so a comparison fails with a visible cause and
    // not as if the file were empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline std::u16string U16(const QString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size()));
}

inline QString Q(const std::u16string& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

}  // namespace test_support
