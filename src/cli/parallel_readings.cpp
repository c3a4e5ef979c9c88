#include "parallel_readings.h"

#include "lanes.h"
#include "translated_writer.h"

#include "reading/kanji_reader.h"
#include "reading/stream_reader.h"
#include "utf/code_points.h"

#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace cli {

namespace {

using utf::View;

// What one read of the input decides, cut as the sequential reading cuts it. It belongs
// to the reading thread until handed over, then to its lane until that has read it.
struct Batch {
    std::u16string lines;  // whole lines, to be read
    std::u16string heads;  // the heads of a long line after them, read already
    std::u16string rest;   // at the text's end: the line still open, to be read
    std::exception_ptr failure;  // instead of the batch, reported in its turn
    bool ends = false;           // the text ends after it
    std::optional<charset::DecodeError> error;  // ... at a sequence that is not valid
};

struct Run {
    Run(const engine::ScanKernel& kernel, Output& output, const QString& name_, int lanes)
        : writer(false, kernel, output, name_), name(name_), relay(lanes) {}

    TranslatedWriter writer;  // used in turn
    const QString& name;
    Relay<Batch> relay;
};

// Batches lane, lane + lanes, lane + 2 lanes ... each read with the lane's own reader as
// soon as it is handed over, and translated and written in its turn.
void ReadLane(Run& run, reading::KanjiReader& reader, int lane, int lanes) {
    std::u16string read;
    try {
        for (std::int64_t j = lane;; j += lanes) {
            const Batch* batch = run.relay.Filled(std::size_t(lane));
            if (!batch) return;
            std::exception_ptr failure = batch->failure;
            read.clear();
            if (!failure) {
                try {
                    reader.Read(batch->lines, read);
                    read += batch->heads;
                    reader.Read(batch->rest, read);
                } catch (...) {
                    // As the sequential reading: nothing of what one read decided is written.
                    failure = std::current_exception();
                }
            }
            const bool ends = batch->ends;
            const std::optional<charset::DecodeError> error = batch->error;
            run.relay.Done(std::size_t(lane));
            if (!run.relay.turns.Await(j, lane)) return;
            if (failure) std::rethrow_exception(failure);
            run.writer.Write(read);
            if (error) {
                run.writer.Finish();
                throw UndecodableError(run.name, error->offset, error->charset);
            }
            if (ends) {
                run.writer.Finish();
                return run.relay.Stop();
            }
            run.relay.turns.Pass(int((j + 1) % lanes));
        }
    } catch (...) {
        run.relay.Stop();
        throw;
    }
}

// The reading thread's part: reads and decodes, cuts what each read decides into whole
// lines (reading the heads of a long one itself), and hands each batch to the next lane.
void ReadAndCut(Run& run, int lanes, int fd, const ReadInput& read, qsizetype readSize,
                charset::StreamDecoder& decoder, QByteArrayView start, reading::KanjiReader& kana) {
    reading::StreamReader stream(kana);
    QByteArray piece(readSize, Qt::Uninitialized);
    QString text;
    Batch next;
    bool started = false;
    for (std::int64_t j = 0;;) {
        text.clear();
        try {
            if (!started) {
                decoder.Feed(start, text);
                started = true;
            } else {
                if (!run.relay.stopped.AwaitInput(fd)) return;  // the run is over
                const qsizetype n = read(piece.data(), readSize);
                if (n == 0) {
                    decoder.Finish(text);
                    next.ends = true;
                } else {
                    decoder.Feed(QByteArrayView(piece.constData(), n), text);
                }
            }
            next.error = decoder.error();
            stream.Cut(View(text), next.lines, next.heads);
            if (next.ends || next.error) stream.CutRest(next.rest);
        } catch (...) {
            next.failure = std::current_exception();
        }
        const bool last = next.ends || next.error || next.failure;
        if (!last && next.lines.empty() && next.heads.empty()) continue;  // a line still open
        const std::size_t lane = std::size_t(j % lanes);
        Batch* const empty = run.relay.Empty(lane);
        if (!empty) return;
        std::swap(*empty, next);
        next = Batch();
        run.relay.Hand(lane);
        ++j;
        if (last) return;
    }
}

}  // namespace

bool TranslateReadingsInParallel(int fd, const ReadInput& read, qsizetype readSize, charset::StreamDecoder& decoder,
                                 QByteArrayView start, reading::KanjiReader& kana, const engine::ScanKernel& kernel,
                                 Output& output, const QString& name, int threads, const ParallelSystem& system) {
    // A reader of the dictionary for each thread; fewer threads when memory allows fewer.
    std::vector<std::unique_ptr<reading::KanjiReader>> readers;
    try {
        while (int(readers.size()) < threads) readers.push_back(kana.Another());
    } catch (const std::bad_alloc&) {
    } catch (const reading::DictionaryError&) {
    }
    if (readers.empty()) return false;
    Run run(kernel, output, name, int(readers.size()));
    return RunRelayed(
        system, int(readers.size()) + 1, run.relay,
        [&](int lane, int lanes) { ReadLane(run, *readers[std::size_t(lane)], lane, lanes); },
        [&](int lanes) { ReadAndCut(run, lanes, fd, read, readSize, decoder, start, kana); });
}

}  // namespace cli
