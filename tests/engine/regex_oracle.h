#pragma once

#include <QString>

// The translations as literal pattern replacements, the slow but obvious reading of the
// rules, for comparison with the engine's single scan.
namespace oracle {

QString TranslateJB(const QString& text);
QString TranslateBJ(const QString& text);

}  // namespace oracle
