#include "dictionary_check.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reading::detail {

// MeCab words its errors as a trace of where it failed, each step "file.cpp(69) [check] ",
// the innermost last: "viterbi.cpp(50) [...] dictionary.cpp(82) [...] dictionary file is
// broken: /path/sys.dic". The reason is what follows the last step.
std::string ReasonOf(const char* error) {
    std::string reason = error ? error : "";
    std::size_t from = 0;
    for (std::size_t at = reason.find(") ["); at != std::string::npos; at = reason.find(") [", at + 1)) {
        const std::size_t close = reason.find("] ", at);
        if (close == std::string::npos) break;
        from = close + 2;
    }
    reason.erase(0, from);
    while (!reason.empty() && std::isspace(static_cast<unsigned char>(reason.back()))) reason.pop_back();
    return reason;
}

// MeCab ends each reason about a file with ": /path".
std::string FileOf(const std::string& reason) {
    const std::size_t colon = reason.rfind(": /");
    return colon == std::string::npos ? std::string() : reason.substr(colon + 2);
}

namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// What the system says of opening the file, and of mapping it as MeCab does.
struct FileState {
    int error = 0;  // errno of open or mmap; 0 when both work
    bool empty = false;
};

FileState Look(const std::string& path, bool map) {
    FileState state;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {errno, false};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        state.error = errno;
    } else if (info.st_size == 0) {
        state.empty = true;
    } else if (map) {
        void* const mapped = ::mmap(nullptr, std::size_t(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
        if (mapped == MAP_FAILED)
            state.error = errno;
        else
            ::munmap(mapped, std::size_t(info.st_size));
    }
    ::close(fd);
    return state;
}

// The rc file's dicdir, "$(rcpath)" standing for the rc file's folder.
std::string DictionaryFolderOf(const std::string& rc) {
    std::ifstream in(rc);
    std::string line;
    std::string folder;
    while (std::getline(in, line)) {
        const std::size_t equals = line.find('=');
        if (line.empty() || line[0] == ';' || line[0] == '#' || equals == std::string::npos) continue;
        auto trimmed = [](std::string s) {
            while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
            std::size_t start = 0;
            while (start < s.size() && std::isspace(static_cast<unsigned char>(s[start]))) ++start;
            return s.substr(start);
        };
        if (trimmed(line.substr(0, equals)) == "dicdir") folder = trimmed(line.substr(equals + 1));
    }
    const std::size_t slash = rc.rfind('/');
    const std::string rcFolder = slash == std::string::npos ? "." : rc.substr(0, slash);
    for (std::size_t at = folder.find("$(rcpath)"); at != std::string::npos; at = folder.find("$(rcpath)"))
        folder.replace(at, 9, rcFolder);
    return folder.empty() ? "." : folder;
}

}  // namespace

std::string MeCabRcFile() {
    if (const char* home = std::getenv("HOME"); home && *home) {
        const std::string own = std::string(home) + "/.mecabrc";
        if (Exists(own)) return own;
    }
    if (const char* named = std::getenv("MECABRC"); named && *named) return named;
    return "/etc/mecabrc";
}

DictionaryError DiagnoseLoadFailure(const std::string& dictionaryFolder, const char* mecabError) {
    using Cause = DictionaryError::Cause;
    const std::string reason = ReasonOf(mecabError);
    const std::string rc = MeCabRcFile();
    if (const FileState state = Look(rc, false); state.error != 0) {
        // Without MeCab's own rc file MeCab is not installed; a file named by hand that is
        // not there is the user's to set right.
        const bool installs = state.error == ENOENT && rc == "/etc/mecabrc";
        return DictionaryError(installs ? Cause::Missing : Cause::Unreadable, rc, reason, state.error);
    }
    const std::string folder = dictionaryFolder.empty() ? DictionaryFolderOf(rc) : dictionaryFolder;
    if (const FileState state = Look(folder + "/dicrc", false); state.error != 0)
        return DictionaryError(state.error == ENOENT ? Cause::Missing : Cause::Unreadable, folder + "/dicrc", reason,
                               state.error);
    for (const char* name : {"sys.dic", "matrix.bin", "char.bin", "unk.dic"}) {
        const std::string file = folder + "/" + name;
        const FileState state = Look(file, true);
        if (state.empty) return DictionaryError(Cause::Broken, file, "the file is empty");
        if (state.error == ENOENT) return DictionaryError(Cause::Broken, file, reason, ENOENT);
        if (state.error != 0) return DictionaryError(Cause::Unreadable, file, reason, state.error);
    }
    const std::string file = FileOf(reason);
    // A dicrc that MeCab could not read, or its own rc file: no dictionary at all.
    const bool missing = reason.starts_with("no such file or directory") && (file.empty() || file.ends_with("rc"));
    return DictionaryError(missing ? Cause::Missing : Cause::Broken, file, reason);
}

}  // namespace reading::detail
