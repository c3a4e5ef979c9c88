#include "line_breaks.h"

QString ToCrLf(const QString& text) {
    const QChar* in = text.constData();
    const qsizetype n = text.size();
    qsizetype lone = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (in[i] == u'\r') {
            if (i + 1 < n && in[i + 1] == u'\n')
                ++i;
            else
                ++lone;
        } else if (in[i] == u'\n') {
            ++lone;
        }
    }
    // Files that already use CR LF, or have no breaks, are shared rather than copied.
    if (lone == 0) return text;

    QString out(n + lone, Qt::Uninitialized);
    QChar* o = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = in[i];
        if (c == u'\r' || c == u'\n') {
            *o++ = u'\r';
            *o++ = u'\n';
            if (c == u'\r' && i + 1 < n && in[i + 1] == u'\n') ++i;
        } else {
            *o++ = c;
        }
    }
    return out;
}
