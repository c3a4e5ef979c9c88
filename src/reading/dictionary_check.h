#pragma once

#include "reading/kanji_reader.h"

#include <string>

namespace reading::detail {

// MeCab's reason, without its trace of where in its code it failed.
std::string ReasonOf(const char* error);

// The file a reason of MeCab's ends with (": /path"); empty when it names none.
std::string FileOf(const std::string& reason);

// The rc file MeCab reads, in its own order: ~/.mecabrc when it is there, else the file
// $MECABRC names, else /etc/mecabrc.
std::string MeCabRcFile();

// Why MeCab could not load a dictionary, found out by looking at the files it reads, as it
// reads them: MeCab says "no such file or directory" for any file it cannot open or map,
// and names no file at all for some. The rc file, the dictionary's dicrc, then each of its
// files: one that the system refuses to open or map (permission, memory, descriptors) is
// Unreadable with the system's error number; one missing from a dictionary that is there,
// or empty, is Broken; no dicrc where MeCab looks by itself is Missing. When the files are
// all well, MeCab's own reason (`mecabError`) stands.
DictionaryError DiagnoseLoadFailure(const std::string& dictionaryFolder, const char* mecabError);

}  // namespace reading::detail
