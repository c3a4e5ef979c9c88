/*
 * Estimates what text areas need for given texts and refuses them with an exception when the
 * process has less memory left. Each text is reduced to a shape of units, lines and longest line,
 * which a linear formula turns into bytes. The room left is the smallest remainder among the
 * resource limits, the cgroup's limit and the system's available memory, read afresh at each check
 * from /proc, /sys/fs/cgroup and getrlimit. A replaceable source can supply these readings
 * instead. A value that cannot be read stays empty and sets no limit.
 */
#include "memory_budget.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include "utf/code_points.h"
#include "utf/text_position.h"

#include <algorithm>
#include <stdexcept>
#include <sys/resource.h>

namespace {

// From bench/README.md: per block ~480-550 bytes measured, per unit ~6 plus the text
// itself, per unit of the longest line ~56 when it is laid out. Rounded up.
constexpr qint64 kPerUnit = 8;
constexpr qint64 kPerLine = 600;
constexpr qint64 kPerUnitOfLongestLine = 64;
constexpr qint64 kFixed = 1 << 20;

// A file that cannot be opened gives empty text, which the parsers below turn into "not known".
// Reading stops at 1 MiB.
QByteArray ReadSmallFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
}

// "Key:   1234 kB" in a /proc file, in bytes.
std::optional<qint64> KilobyteField(const QByteArray& text, const QByteArray& key) {
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith(key)) continue;
        bool ok = false;
        // With key "VmSize:", the line "VmSize:   1234 kB" leaves "1234 kB" after trimming; its
        // first part, 1234, becomes 1263616 bytes.
        const qint64 kb = line.mid(key.size()).trimmed().split(' ').value(0).toLongLong(&ok);
        if (ok) return kb * 1024;
    }
    return std::nullopt;
}

std::optional<qint64> Number(const QByteArray& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;  // "max" is no limit
}

std::optional<qint64> Limit(int resource) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    // rlim_t is unsigned, so a larger value is capped before the cast, which could otherwise turn
    // it negative.
    return qint64(std::min<rlim_t>(limit.rlim_cur, rlim_t(INT64_MAX)));
}

}  // namespace

// One pass over the text. "ab", CR LF, "cde" gives 7 units, 2 lines and a longest line of 3, as
// the break itself belongs to no line's length.
TextShape ShapeOf(QStringView text) {
    TextShape shape;
    shape.units = text.size();
    qint64 lineStart = 0;
    const qsizetype n = text.size();
    const std::u16string_view units = utf::View(text);
    for (qsizetype i = 0; i < n; ++i) {
        if (!utf::EndsLine(units[std::size_t(i)])) continue;
        shape.longestLine = std::max(shape.longestLine, qint64(i) - lineStart);
        // A break of two units counts once: its second unit is skipped, and the next line starts
        // after it.
        if (utf::LineBreakAt(units, std::size_t(i)) == 2) ++i;
        ++shape.lines;
        lineStart = i + 1;
    }
    // The last line has no break to close it, so it is measured here; a text without breaks is
    // measured only here.
    shape.longestLine = std::max(shape.longestLine, qint64(n) - lineStart);
    return shape;
}

qint64 EstimateAreaBytes(const TextShape& shape) {
    // A single line of 1000 units comes to 1048576 + 8000 + 600 + 64000 = 1121176 bytes. An empty
    // text still costs the fixed part and one line.
    return kFixed + kPerUnit * shape.units + kPerLine * shape.lines + kPerUnitOfLongestLine * shape.longestLine;
}

MemoryReadings ReadMemoryReadings() {
    MemoryReadings readings;
    const QByteArray status = ReadSmallFile(QStringLiteral("/proc/self/status"));
    readings.addressSpaceLimit = Limit(RLIMIT_AS);
    readings.addressSpaceUsed = KilobyteField(status, "VmSize:");
    readings.dataLimit = Limit(RLIMIT_DATA);
    readings.dataUsed = KilobyteField(status, "VmData:");
    readings.memAvailable = KilobyteField(ReadSmallFile(QStringLiteral("/proc/meminfo")), "MemAvailable:");
    // cgroup v2: one line "0::/path".
    for (const QByteArray& line : ReadSmallFile(QStringLiteral("/proc/self/cgroup")).split('\n')) {
        if (!line.startsWith("0::")) continue;
        // Dropping "0::" leaves a path that begins with a slash: "0::/a/b" leads to
        // /sys/fs/cgroup/a/b.
        const QString folder = QStringLiteral("/sys/fs/cgroup") + QString::fromUtf8(line.mid(3));
        readings.cgroupMax = Number(ReadSmallFile(folder + QStringLiteral("/memory.max")));
        readings.cgroupCurrent = Number(ReadSmallFile(folder + QStringLiteral("/memory.current")));
    }
    return readings;
}

std::optional<qint64> AvailableBytes(const MemoryReadings& r) {
    std::optional<qint64> least;
    auto consider = [&](std::optional<qint64> limit, std::optional<qint64> used) {
        if (!limit) return;
        // Unknown use counts as zero, so the whole limit is taken as free. Use above the limit
        // leaves 0, not a negative amount.
        const qint64 left = std::max<qint64>(0, *limit - used.value_or(0));
        least = least ? std::min(*least, left) : left;
    };
    consider(r.addressSpaceLimit, r.addressSpaceUsed);
    consider(r.dataLimit, r.dataUsed);
    consider(r.cgroupMax, r.cgroupCurrent);
    // This reading is already what is left, so nothing is subtracted from it.
    consider(r.memAvailable, std::nullopt);
    return least;
}

namespace {

std::function<MemoryReadings()>& ReadingsSource() {
    static std::function<MemoryReadings()> source;
    return source;
}

}  // namespace

void SetMemoryReadingsSource(std::function<MemoryReadings()> source) { ReadingsSource() = std::move(source); }

void EnsureAreasCanHold(std::initializer_list<QStringView> texts) {
    qint64 needed = 0;
    // The texts are added up because they are to be held at the same time; each brings its own
    // fixed part.
    for (QStringView text : texts) needed += EstimateAreaBytes(ShapeOf(text));
    const auto& source = ReadingsSource();
    const std::optional<qint64> available = AvailableBytes(source ? source() : ReadMemoryReadings());
    // When no limit is known the texts are let through. A need exactly equal to the room left also
    // passes.
    if (available && needed > *available)
        throw std::runtime_error(QStringLiteral("テキストがメモの容量を超えています").toStdString());
}
