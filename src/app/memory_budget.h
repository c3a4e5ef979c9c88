#pragma once

#include <QStringView>

#include <functional>
#include <initializer_list>
#include <optional>

// Whether a text area can take a text. Qt's text document does not survive running out of
// memory, so a text must be refused before it gets there.

// What decides the memory a text area takes for a text.
struct TextShape {
    qint64 units = 0;        // UTF-16 units
    qint64 lines = 1;        // line breaks + 1
    qint64 longestLine = 0;  // in units: a long line is laid out whole when shown
};

TextShape ShapeOf(QStringView text);

// The bytes a text area needs to hold and show a text of this shape, on the high side;
// calibrated on the corpus, a one-line text and texts of very short lines (bench/README.md).
qint64 EstimateAreaBytes(const TextShape& shape);

// What limits the process's memory, as far as each is known.
struct MemoryReadings {
    std::optional<qint64> addressSpaceLimit;  // RLIMIT_AS
    std::optional<qint64> addressSpaceUsed;   // VmSize
    std::optional<qint64> dataLimit;          // RLIMIT_DATA
    std::optional<qint64> dataUsed;           // VmData
    std::optional<qint64> cgroupMax;          // memory.max of the process's cgroup
    std::optional<qint64> cgroupCurrent;      // memory.current
    std::optional<qint64> memAvailable;       // MemAvailable of /proc/meminfo
};

MemoryReadings ReadMemoryReadings();

// Where EnsureAreasCanHold takes its readings from: ReadMemoryReadings, unless a test puts
// another source (memory that runs out at a chosen moment); empty: back to the system's.
void SetMemoryReadingsSource(std::function<MemoryReadings()> source);

// The least that any limit leaves; nullopt when nothing is known.
std::optional<qint64> AvailableBytes(const MemoryReadings& readings);

// Throws the area's capacity error ("テキストがメモの容量を超えています") when the texts
// together would not fit in what the process may still use.
void EnsureAreasCanHold(std::initializer_list<QStringView> texts);
