#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace bench {

// Keeps freed blocks in the heap instead of giving them back to the system, so that a
// repeated run reuses pages it has already touched: the figures measure the work, not the
// page faults of fresh multi-megabyte buffers.
inline void KeepMemoryWarm() {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

inline QByteArray ReadCorpus(int argc, char** argv) {
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(MAZEKO_SOURCE_DIR "/bench/data/corpus.txt");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s: run bench/make-corpus.sh first\n", qPrintable(path));
        std::exit(1);
    }
    return file.readAll();
}

// A figure of this process's from /proc/self/status ("VmHWM:", "VmRSS:"), in kB; -1 when
// it cannot be read.
inline qint64 StatusKilobytes(const char* key) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The fastest of `runs` runs, in seconds, after one run to warm up.
template <typename F>
double Fastest(int runs, F&& f) {
    f();
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace bench
