#pragma once

// Cases that need root (to give files to other users, to switch users, to mount) run in a
// CTest entry of their own, `<test>_as_root` (mazeko_add_test's ROOT_CASES), which CTest
// reports as skipped when the tests do not run as root; the test's own entry runs the
// rest, so that a skip never passes for a pass.

#include <QtTest>

namespace test_support {

inline bool InRootEntry() { return qEnvironmentVariableIsSet("MAZEKO_ROOT_CASES"); }

}  // namespace test_support

// At the start of a case or of a row: runs it in the entry it belongs to, skips it in the other.
#define MAZEKO_ROOT_CASE(needsRoot)                                                        \
    do {                                                                                   \
        if (bool(needsRoot) && !test_support::InRootEntry())                               \
            QSKIP("needs root: run by the test's _as_root entry");                         \
        if (!bool(needsRoot) && test_support::InRootEntry()) QSKIP("run by the test's own entry"); \
    } while (false)
