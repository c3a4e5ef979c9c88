#include "dictionary_format.h"

namespace reading {

namespace {

// The end of the field that starts at `begin`: the comma after it, or the string's end.
std::size_t FieldEnd(std::string_view feature, std::size_t begin) {
    std::size_t i = begin;
    if (i < feature.size() && feature[i] == '"') {
        ++i;
        while (i < feature.size()) {
            if (feature[i] == '"') {
                if (i + 1 < feature.size() && feature[i + 1] == '"') {
                    i += 2;  // a quote doubled inside the field
                    continue;
                }
                ++i;
                break;
            }
            ++i;
        }
    }
    const std::size_t comma = feature.find(',', i);
    return comma == std::string_view::npos ? feature.size() : comma;
}

}  // namespace

std::optional<std::string_view> FeatureField(std::string_view feature, std::size_t index) {
    std::size_t begin = 0;
    for (std::size_t field = 0;; ++field) {
        const std::size_t end = FieldEnd(feature, begin);
        if (field == index) {
            std::string_view value = feature.substr(begin, end - begin);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            return value;
        }
        if (end == feature.size()) return std::nullopt;
        begin = end + 1;
    }
}

std::size_t FeatureFieldCount(std::string_view feature) {
    std::size_t count = 1;
    for (std::size_t begin = 0;; ++count) {
        const std::size_t end = FieldEnd(feature, begin);
        if (end == feature.size()) return count;
        begin = end + 1;
    }
}

std::optional<DictionaryFormat> FormatOfFeatures(std::size_t fields) {
    switch (fields) {
    case 9: return DictionaryFormat{"IPADIC", 7};
    case 26: return DictionaryFormat{"UniDic", 17};
    case 29: return DictionaryFormat{"UniDic", 20};
    default: return std::nullopt;
    }
}

}  // namespace reading
