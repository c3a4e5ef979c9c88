#pragma once

// Running part of a test in a child process: for limits, identities and signals the test
// itself must not take on.

#include <functional>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

namespace test_support {

// Runs `body` in a child and returns its exit status, or -1 if it did not exit normally.
inline int RunInChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same as the ordinary user nobody (root ignores permission bits); 3 if the switch fails.
inline int RunAsNobody(const std::function<int()>& body) {
    return RunInChild([&] {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return 3;
        return body();
    });
}

// AddressSanitizer reserves terabytes of address space for its shadow memory, so a test
// that lowers RLIMIT_AS cannot run under it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

}  // namespace test_support
