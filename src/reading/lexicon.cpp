#include "lexicon.h"

#include "morpheme_reading.h"
#include "utf/code_points.h"

#include <iconv.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>

namespace reading {

std::vector<LexiconFile> InstalledLexicons() { return {{"/usr/share/skk/SKK-JISYO.L"}}; }

namespace detail {

namespace {

// Gives each line of an EUC-JP file to `read` in UTF-16, a line at a time, so that the
// file is never held whole; a line that is not EUC-JP is left out.
template <typename Read>
void ForEachLine(const std::string& file, Read&& read) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    const iconv_t converter = ::iconv_open("UTF-8", "EUC-JP");
    if (converter == iconv_t(-1)) return;
    std::string line, utf8;
    std::u16string text;
    while (std::getline(in, line)) {
        utf8.resize(line.size() * 3 / 2 + 4);
        char* from = line.data();
        std::size_t left = line.size();
        char* to = utf8.data();
        std::size_t room = utf8.size();
        const bool converted = ::iconv(converter, &from, &left, &to, &room) != std::size_t(-1);
        ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
        if (!converted) continue;
        utf8.resize(std::size_t(to - utf8.data()));
        text.clear();
        utf::AppendUtf16(utf8, text);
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
    std::stable_sort(items_.begin(), items_.end(), [this](const Item& a, const Item& b) {
        const std::u16string_view x = writtenOf(a), y = writtenOf(b);
        return x != y ? x < y : a.order < b.order;
    });
    items_.shrink_to_fit();
    text_.shrink_to_fit();
}

void Lexicon::add(std::u16string_view written, std::u16string_view reading) {
    if (written.size() > 0xFFFF || reading.size() > 0xFFFF) return;
    Item item{std::uint32_t(text_.size()), 0, std::uint16_t(written.size()), std::uint16_t(reading.size()),
              std::uint32_t(items_.size())};
    text_ += written;
    item.reading = std::uint32_t(text_.size());
    text_ += reading;
    items_.push_back(item);
    longest_ = std::max(longest_, written.size());
}

// かじや /鍛冶屋/梶谷/ — a reading and the words it writes, each perhaps with ;a note. The
// entries with okurigana (a reading ending in a Latin letter) give only the stem.
void Lexicon::read(std::u16string_view line) {
    if (line.empty() || line[0] == u';') return;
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

std::vector<std::u16string_view> Lexicon::Readings(std::u16string_view written) const {
    std::vector<std::u16string_view> readings;
    if (written.size() > longest_) return readings;
    const auto first = std::lower_bound(items_.begin(), items_.end(), written,
                                        [this](const Item& item, std::u16string_view w) { return writtenOf(item) < w; });
    for (auto it = first; it != items_.end() && writtenOf(*it) == written; ++it) {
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
