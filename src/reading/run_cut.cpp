#include "run_cut.h"

#include "utf_conversion.h"

namespace reading {

namespace {

bool EndsAPhrase(char16_t u) {
    switch (u) {
    case u'。': case u'．': case u'！': case u'？': case u'、': case u'，':
    case u'.': case u'!': case u'?': case u',': case u' ': case u'\t': case u'\u3000':
        return true;
    default:
        return false;
    }
}

}  // namespace

std::size_t CutPoint(std::u16string_view run, std::size_t limit) {
    for (std::size_t cut = limit; cut > 1; --cut)
        if (EndsAPhrase(run[cut - 1])) return cut;
    return detail::IsHighSurrogate(run[limit - 1]) && limit > 1 ? limit - 1 : limit;
}

}  // namespace reading
