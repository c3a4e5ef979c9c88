#include "lexicon.h"

#include "morpheme_reading.h"
#include "utf/code_points.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>

namespace reading {

std::vector<LexiconFile> InstalledLexicons() { return {{"/usr/share/skk/SKK-JISYO.L"}}; }

namespace detail {

namespace {

// Whether an EUC-JP line writes a kanji after its reading: a kanji's first byte is B0 or
// above (JIS X 0208) or 8F (JIS X 0212); kana are A4 and A5. Most lines of a list are
// read no further.
bool WritesKanji(std::string_view line) {
    const std::size_t words = line.find(" /");
    if (words == std::string_view::npos) return false;
    for (std::size_t i = words; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if (byte >= 0xB0 || byte == 0x8F) return true;
        if (byte >= 0xA1) ++i;  // the second byte of a two-byte character
    }
    return false;
}

// Gives each line of an EUC-JP file that writes a kanji to `read` in UTF-16, a line at a
// time, so that the file is never held whole; a line that is not EUC-JP is left out.
template <typename Read>
void ForEachLine(const std::string& file, Read&& read) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    const iconv_t converter =
        ::iconv_open(std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE", "EUC-JP");
    if (converter == iconv_t(-1)) return;
    std::string line;
    std::u16string text;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ';' || !WritesKanji(line)) continue;
        text.resize(line.size() + 1);
        char* from = line.data();
        std::size_t left = line.size();
        char* to = reinterpret_cast<char*>(text.data());
        std::size_t room = text.size() * sizeof(char16_t);
        const bool converted = ::iconv(converter, &from, &left, &to, &room) != std::size_t(-1);
        ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
        if (!converted) continue;
        text.resize(std::size_t(reinterpret_cast<char16_t*>(to) - text.data()));
        read(std::u16string_view(text));
    }
    ::iconv_close(converter);
}

bool IsKana(char16_t u) { return (u >= u'ぁ' && u <= u'ゖ') || (u >= u'ァ' && u <= u'ヺ') || u == u'ー'; }

// A word as text writes it: kanji, with kana between or after them.
bool IsWritten(std::u16string_view written) {
    if (written.size() < 2 || !ContainsKanji(written)) return false;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const char32_t c = utf::CodePointAt(written, i);
        if (utf::IsLowSurrogate(written[i]) && i > 0) continue;
        if (!IsKanji(c) && !IsKana(written[i]) && c != U'ヶ') return false;
    }
    return true;
}

std::optional<std::u16string> AsReading(std::u16string_view kana) {
    if (kana.empty() || !std::all_of(kana.begin(), kana.end(), IsKana)) return std::nullopt;
    return HiraganaReading(kana);
}

}  // namespace

Lexicon::Lexicon(const std::vector<LexiconFile>& files) {
    for (const LexiconFile& file : files) ForEachLine(file.file, [this](std::u16string_view line) { read(line); });
    // By hash, not by text: sorting integers is what makes loading quick.
    std::sort(items_.begin(), items_.end(),
              [](const Item& a, const Item& b) { return a.hash != b.hash ? a.hash < b.hash : a.order < b.order; });
    items_.shrink_to_fit();
    text_.shrink_to_fit();
    // Where each hash's items start, in a table twice the size of the words, found by
    // probing on from the hash's place: a stretch is looked up for nearly every kanji of
    // a text, and most are in no list.
    std::size_t size = 16;
    while (size < 2 * items_.size()) size *= 2;
    slots_.assign(size, 0);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i > 0 && items_[i].hash == items_[i - 1].hash) continue;
        std::size_t slot = items_[i].hash & (size - 1);
        while (slots_[slot]) slot = (slot + 1) & (size - 1);
        slots_[slot] = std::uint32_t(i + 1);
    }
}

void Lexicon::add(std::u16string_view written, std::u16string_view reading) {
    if (written.size() > 0xFFFF || reading.size() > 0xFFFF) return;
    Item item{Hash(written), std::uint32_t(text_.size()), 0, std::uint16_t(written.size()),
              std::uint16_t(reading.size()), std::uint32_t(items_.size())};
    text_ += written;
    item.reading = std::uint32_t(text_.size());
    text_ += reading;
    items_.push_back(item);
    longest_ = std::max(longest_, written.size());
}

// かじや /鍛冶屋/梶谷/ — a reading and the words it writes, each perhaps with ;a note. The
// entries with okurigana (a reading ending in a Latin letter) give only the stem.
void Lexicon::read(std::u16string_view line) {
    const std::size_t space = line.find(u" /");
    if (space == std::u16string_view::npos) return;
    const std::optional<std::u16string> reading = AsReading(line.substr(0, space));
    if (!reading) return;
    for (std::size_t begin = space + 2; begin < line.size();) {
        std::size_t end = line.find(u'/', begin);
        if (end == std::u16string_view::npos) end = line.size();
        std::u16string_view written = line.substr(begin, end - begin);
        written = written.substr(0, written.find(u';'));
        if (IsWritten(written)) add(written, *reading);
        begin = end + 1;
    }
}

// FNV-1a.
std::uint64_t Lexicon::Hash(std::u16string_view written) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char16_t u : written) hash = (hash ^ u) * 1099511628211ULL;
    return hash;
}

std::vector<std::u16string_view> Lexicon::Readings(std::u16string_view written) const {
    std::vector<std::u16string_view> readings;
    if (written.size() > longest_ || slots_.empty()) return readings;
    const std::uint64_t hash = Hash(written);
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash & mask;
    while (slots_[slot] && items_[slots_[slot] - 1].hash != hash) slot = (slot + 1) & mask;
    if (!slots_[slot]) return readings;
    for (auto it = items_.begin() + (slots_[slot] - 1); it != items_.end() && it->hash == hash; ++it) {
        if (writtenOf(*it) != written) continue;
        const std::u16string_view reading = std::u16string_view(text_).substr(it->reading, it->readingLength);
        if (std::find(readings.begin(), readings.end(), reading) == readings.end()) readings.push_back(reading);
    }
    return readings;
}

std::shared_ptr<const Lexicon> SharedLexicon(const std::vector<LexiconFile>& files) {
    static std::mutex mutex;
    static std::map<std::vector<std::string>, std::weak_ptr<const Lexicon>> loaded;
    std::vector<std::string> key;
    for (const LexiconFile& file : files) key.push_back(file.file);
    const std::lock_guard lock(mutex);
    std::weak_ptr<const Lexicon>& slot = loaded[key];
    std::shared_ptr<const Lexicon> lexicon = slot.lock();
    if (!lexicon) {
        lexicon = std::make_shared<const Lexicon>(files);
        slot = lexicon;
    }
    return lexicon;
}

}  // namespace detail

}  // namespace reading
