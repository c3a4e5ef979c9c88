#include "fonts.h"

#include <QFont>
#include <QStringList>

void RegisterFontSubstitutes() {
    QFont::insertSubstitutions(QStringLiteral("メイリオ"), QStringList() << QStringLiteral("Noto Sans CJK JP")
                                                                         << QStringLiteral("IPAexGothic"));
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), QStringList() << QStringLiteral("Noto Sans Mono CJK JP")
                                                                             << QStringLiteral("IPAGothic")
                                                                             << QStringLiteral("IPAexGothic"));
}
