#pragma once

#include "engine/scan_kernels.h"

#include <string>
#include <string_view>

namespace engine {

// Translates a text that arrives in pieces. The output, all pieces taken together, is
// exactly the whole-text translation, however the text is split.
class StreamTranslator {
public:
    enum class Direction { JB, BJ };

    // `kernel`: the scan path (tests compare them), the active one by default.
    explicit StreamTranslator(Direction direction, const ScanKernel& kernel = ActiveScanKernel())
        : scan_(direction == Direction::JB ? kernel.forward16 : kernel.reverse16) {}

    // Appends to `out` the translation of everything `piece` decides. Its end waits for the
    // next piece when what follows can still change its translation: a kana and its marks,
    // or a b-row kana with the kana before it (a few dozen units at most).
    void Feed(std::u16string_view piece, std::u16string& out);

    // Ends the text: appends the translation of the unit still waiting, if any.
    void Finish(std::u16string& out);

private:
    ScanResult (*scan_)(std::u16string_view, bool, char16_t*) noexcept;
    std::u16string pending_;  // the end of the last piece, still waiting
};

}  // namespace engine
