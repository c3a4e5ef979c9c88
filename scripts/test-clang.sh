#!/usr/bin/env bash
# Builds the whole tree with clang (build-clang/) and runs every test, headless: what GCC
# accepts and clang refuses shows here, and clang-tidy can read the window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" > /dev/null
"$root/scripts/install-packages.sh" clang

cd "$root"
cmake --preset clang > /dev/null
cmake --build --preset clang --parallel "$(nproc)"
ctest --preset clang --parallel "$(nproc)"
