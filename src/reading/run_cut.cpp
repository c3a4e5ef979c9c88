/*
 * Finds where a long run may be cut: PhraseEnd steps back from the limit and asks EndsAPhrase
 * about the unit before each possible cut.
 */
#include "run_cut.h"

namespace reading {

namespace {

bool IsDigit(char16_t u) { return (u >= u'0' && u <= u'9') || (u >= u'０' && u <= u'９'); }

}  // namespace

bool EndsAPhrase(std::u16string_view run, std::size_t i) {
    switch (run[i]) {
    case u'。': case u'！': case u'？': case u'、': case u'!': case u'?':
    case u' ': case u'\t': case u'\u3000':
        return true;
    case u'.': case u',': case u'．': case u'，':
        // The point in 3.14 gives false, but a point at either end of the run gives true.
        return !(i > 0 && IsDigit(run[i - 1]) && i + 1 < run.size() && IsDigit(run[i + 1]));
    default:
        return false;
    }
}

std::size_t PhraseEnd(std::u16string_view run, std::size_t limit) {
    // `limit` must not exceed run.size(), as run[cut - 1] is read unchecked.
    for (std::size_t cut = limit; cut > 0; --cut)
        if (EndsAPhrase(run, cut - 1)) return cut;
    return 0;
}

}  // namespace reading
