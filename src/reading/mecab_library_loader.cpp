/*
 * Binds MeCab's C functions at run time through dlopen and dlsym and hands them out as a table of
 * typed pointers. Each lookup either fills its pointer or throws, so a table that reaches a caller
 * has no null entry. The first successful call for the shared table opens the library, and later
 * calls return the same one.
 */
#include "mecab_library_loader.h"

#include "reading/kanji_reader.h"

#include <dlfcn.h>

#include <string>

namespace reading::detail {

namespace {

// dlerror returns null when no error is pending, and a std::string cannot be built from null, so
// the fallback stands in for it.
std::string LoaderError(const char* fallback) {
    const char* error = ::dlerror();
    return error ? error : fallback;
}

// The pointer type is deduced from the field passed in, so the cast follows the declaration in
// mecab.h.
template <typename Function>
void Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (!function) throw DictionaryError(DictionaryError::Cause::Missing, {}, LoaderError(name));
}

}  // namespace

MeCabLibrary OpenMeCabLibrary(const char* file) {
    void* const library = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!library) throw DictionaryError(DictionaryError::Cause::Missing, file, LoaderError(file));
    MeCabLibrary mecab{};
    try {
        Find(library, "mecab_model_new", mecab.model_new);
        Find(library, "mecab_model_destroy", mecab.model_destroy);
        Find(library, "mecab_model_dictionary_info", mecab.model_dictionary_info);
        Find(library, "mecab_model_new_tagger", mecab.model_new_tagger);
        Find(library, "mecab_destroy", mecab.destroy);
        Find(library, "mecab_model_new_lattice", mecab.model_new_lattice);
        Find(library, "mecab_lattice_destroy", mecab.lattice_destroy);
        Find(library, "mecab_lattice_set_sentence2", mecab.lattice_set_sentence2);
        Find(library, "mecab_parse_lattice", mecab.parse_lattice);
        Find(library, "mecab_lattice_get_bos_node", mecab.lattice_get_bos_node);
        Find(library, "mecab_lattice_strerror", mecab.lattice_strerror);
        Find(library, "mecab_strerror", mecab.strerror);
        Find(library, "mecab_lattice_set_request_type", mecab.lattice_set_request_type);
        Find(library, "mecab_lattice_get_begin_nodes", mecab.lattice_get_begin_nodes);
        Find(library, "mecab_lattice_set_boundary_constraint", mecab.lattice_set_boundary_constraint);
        Find(library, "mecab_lattice_next", mecab.lattice_next);
    } catch (...) {
        ::dlclose(library);
        // The table dies with the exception, so no pointer into the closed library gets out.
        throw;
    }
    // The handle is dropped without dlclose, which keeps these pointers valid.
    return mecab;
}

const MeCabLibrary& LoadedMeCabLibrary() {
    // An exception leaves the static uninitialised, so the next call opens it again.
    static const MeCabLibrary library = OpenMeCabLibrary(kMeCabLibrary);
    return library;
}

}  // namespace reading::detail
