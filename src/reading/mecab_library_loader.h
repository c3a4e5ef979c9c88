#pragma once

#include <mecab.h>

namespace reading::detail {

// MeCab's library as Debian's libmecab2 installs it.
inline constexpr const char* kMeCabLibrary = "libmecab.so.2";

// The functions of MeCab's C interface that the reader calls.
struct MeCabLibrary {
    decltype(&mecab_model_new) model_new;
    decltype(&mecab_model_destroy) model_destroy;
    decltype(&mecab_model_dictionary_info) model_dictionary_info;
    decltype(&mecab_model_new_tagger) model_new_tagger;
    decltype(&mecab_destroy) destroy;
    decltype(&mecab_model_new_lattice) model_new_lattice;
    decltype(&mecab_lattice_destroy) lattice_destroy;
    decltype(&mecab_lattice_set_sentence2) lattice_set_sentence2;
    decltype(&mecab_parse_lattice) parse_lattice;
    decltype(&mecab_lattice_get_bos_node) lattice_get_bos_node;
    decltype(&mecab_lattice_strerror) lattice_strerror;
    decltype(&mecab_strerror) strerror;
    // For the other readings of one word: the lattice's entries and its next-best paths.
    decltype(&mecab_lattice_set_request_type) lattice_set_request_type;
    decltype(&mecab_lattice_get_begin_nodes) lattice_get_begin_nodes;
    decltype(&mecab_lattice_set_boundary_constraint) lattice_set_boundary_constraint;
    decltype(&mecab_lattice_next) lattice_next;
};

// Opens `file` (a library name as dlopen takes it) and looks MeCab's functions up in it.
// The library stays loaded for the rest of the process. Throws DictionaryError (Missing), with
// the loader's reason, when the library or one of its functions is missing.
MeCabLibrary OpenMeCabLibrary(const char* file);

// MeCab's library, opened by the first call rather than linked: every start of the window
// would load it (and relocate it) for a feature that most sessions never use. A failed
// call is tried again on the next, so that installing the library is enough.
const MeCabLibrary& LoadedMeCabLibrary();

}  // namespace reading::detail
