/*
 * Tells Qt which fonts stand in for the design's families, and picks an installed one for a given
 * family. RegisterFontSubstitutes has to run before DesignFont, which otherwise finds no
 * substitutes and keeps the name it was given.
 */
#include "fonts.h"

#include <QFontDatabase>
#include <QStringList>

void RegisterFontSubstitutes() {
    QFont::insertSubstitutions(QStringLiteral("メイリオ"), QStringList() << QStringLiteral("Noto Sans CJK JP")
                                                                         << QStringLiteral("IPAexGothic"));
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), QStringList() << QStringLiteral("Noto Sans Mono CJK JP")
                                                                             << QStringLiteral("IPAGothic")
                                                                             << QStringLiteral("IPAexGothic"));
}

QFont DesignFont(const QString& family, int pixelSize) {
    QString installed = family;
    const QStringList substitutes = QFont::substitutes(family);
    if (!substitutes.isEmpty()) {
        const QStringList families = QFontDatabase::families();
        for (const QString& substitute : substitutes) {
            // The list's order is the preference: with only IPAGothic and IPAexGothic installed,
            // ＭＳ ゴシック becomes IPAGothic. An installed substitute is taken even where the design's
            // own family is installed too.
            if (families.contains(substitute, Qt::CaseInsensitive)) {
                installed = substitute;
                break;
            }
        }
    }
    QFont font(installed);
    font.setPixelSize(pixelSize);
    return font;
}
