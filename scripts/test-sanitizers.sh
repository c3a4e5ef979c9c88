#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitizers/)
# and runs them headless, then the filter's tests, which run two threads, with
# ThreadSanitizer (build-tsan/). Assertions are on in both. Leak checks are off: Qt keeps
# some allocations for the process's life on purpose.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" > /dev/null
cd "$root"
cmake --preset sanitizers > /dev/null
cmake --build --preset sanitizers --parallel "$(nproc)"
ctest --preset sanitizers --parallel "$(nproc)"

cmake --preset thread-sanitizer > /dev/null
cmake --build --preset thread-sanitizer --parallel "$(nproc)"
ctest --preset thread-sanitizer
