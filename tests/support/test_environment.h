#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

namespace test_support {

// Sets each "NAME=VALUE" of the null-terminated `entries`, over what the environment held:
// a test binary's own environment, the same by hand as under ctest. Returns true, for a
// static initialiser.
inline bool SetEnvironment(const char* const* entries) {
    for (; *entries; ++entries) {
        const std::string_view entry(*entries);
        const std::size_t equals = entry.find('=');
        const std::string name(entry.substr(0, equals));
        const std::string value(entry.substr(equals + 1));
        setenv(name.c_str(), value.c_str(), 1);
    }
    return true;
}

}  // namespace test_support
