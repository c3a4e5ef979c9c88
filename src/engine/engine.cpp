#include "engine.h"

#include "scan.h"

namespace engine {

namespace {

template <auto Scan>
std::u16string Translate(std::u16string_view text, std::size_t capacityFactor) {
    std::u16string out;
    out.resize(text.size() * capacityFactor);
    const detail::ScanResult r = Scan(text, true, out.data());
    out.resize(r.written);
    return out;
}

}  // namespace

std::u16string TranslateJB(std::u16string_view text) {
    return Translate<detail::ScanJB>(text, 2);
}

std::u16string TranslateBJ(std::u16string_view text) {
    return Translate<detail::ScanBJ>(text, 1);
}

}  // namespace engine
