#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and replays the seed corpus, each
# input once: seconds, for CI. With a number of seconds, fuzzes that long, keeping what it
# finds in build-fuzz/corpus (copy inputs worth keeping to fuzz/corpus).
#   scripts/fuzz.sh          replay
#   scripts/fuzz.sh 600      fuzz for ten minutes
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" > /dev/null

"$root/scripts/install-packages.sh" clang libclang-rt-14-dev

cd "$root"
cmake --preset fuzz > /dev/null
cmake --build --preset fuzz --parallel "$(nproc)"
export ASAN_OPTIONS=detect_leaks=0
if [ $# -eq 0 ]; then
    build-fuzz/fuzz/fuzz_scan fuzz/corpus/*
else
    mkdir -p build-fuzz/corpus
    build-fuzz/fuzz/fuzz_scan -max_total_time="$1" -max_len=4096 build-fuzz/corpus fuzz/corpus
fi
