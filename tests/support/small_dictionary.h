#pragma once

#include "test_support.h"

#include <QDir>
#include <QProcess>
#include <QString>

namespace test_support {

// Builds a small MeCab dictionary of `entries` (MeCab's CSV: surface, context ids, cost,
// features) in `folder` with MeCab's indexer, named by $MECAB_DICT_INDEX; words it does not
// know come with `unknown` as features. Returns the folder to load it from, or nothing
// when the indexer is not installed.
inline QString BuildDictionary(const QString& folder, const QByteArray& entries, const QByteArray& unknown) {
    const QString indexer = qEnvironmentVariable("MECAB_DICT_INDEX");
    if (indexer.isEmpty() || !QFile::exists(indexer)) return {};
    const QString source = folder + QStringLiteral("/source"), built = folder + QStringLiteral("/dictionary");
    QDir().mkpath(source);
    QDir().mkpath(built);
    const QByteArray dicrc = "cost-factor = 700\nbos-feature = BOS/EOS\nconfig-charset = utf8\n";
    WriteBytes(source + QStringLiteral("/dicrc"), dicrc);
    WriteBytes(built + QStringLiteral("/dicrc"), dicrc);
    WriteBytes(source + QStringLiteral("/char.def"),
               "DEFAULT 0 1 0\nSPACE 0 1 0\nKANJI 0 0 2\nHIRAGANA 1 1 0\n0x0020 SPACE\n"
               "0x3041..0x309F HIRAGANA\n0x4E00..0x9FFF KANJI\n");
    QByteArray unk;
    for (const char* type : {"DEFAULT", "SPACE", "KANJI", "HIRAGANA"}) unk += type + QByteArray(",0,0,5000,") + unknown + '\n';
    WriteBytes(source + QStringLiteral("/unk.def"), unk);
    WriteBytes(source + QStringLiteral("/matrix.def"), "1 1\n0 0 0\n");
    WriteBytes(source + QStringLiteral("/words.csv"), entries);
    QProcess index;
    index.start(indexer, {"-d", source, "-o", built, "-f", "utf-8", "-t", "utf-8"});
    if (!index.waitForFinished() || index.exitCode() != 0)
        qFatal("mecab-dict-index: %s", index.readAllStandardError().constData());
    return built;
}

}  // namespace test_support
