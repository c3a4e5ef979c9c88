/*
 * Counts the lone breaks first, so that the result can be allocated once at its exact size and
 * then filled.
 */
#include "line_breaks.h"

#include "utf/code_points.h"
#include "utf/text_position.h"

QString ToCrLf(const QString& text) {
    const std::u16string_view in = utf::View(text);
    const std::size_t n = in.size();
    qsizetype lone = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t length = utf::LineBreakAt(in, i);
        // Each lone CR or LF grows by one unit: "a\nb\r\nc" has one, so its 6 units become 7.
        lone += length == 1;
        if (length == 2) ++i;
    }
    // Files that already use CR LF, or have no breaks, are shared rather than copied.
    if (lone == 0) return text;

    QString out(text.size() + lone, Qt::Uninitialized);
    QChar* o = out.data();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t length = utf::LineBreakAt(in, i);
        if (length == 0) {
            *o++ = QChar(in[i]);
            continue;
        }
        *o++ = u'\r';
        *o++ = u'\n';
        // Steps over the LF of a pair, which would otherwise count as a second break.
        i += length - 1;
    }
    return out;
}
