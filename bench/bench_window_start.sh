#!/usr/bin/env bash
# The window's start against a minimal Qt program (bench/minimal_window.cpp): time from
# exec until the main window is mapped and the resident memory once idle, on a private
# Xvfb with no window manager, under C.UTF-8 and ja_JP.UTF-8 (where both load Qt's own
# Japanese translation). ROUNDS alternating rounds (default 9). Also runs the minimal
# program drawing Japanese in the design's fonts ("fonts"), and any further NAME=PATH given,
# e.g. an earlier build of mazeko.
#   bench/bench_window_start.sh [time] [NAME=PATH ...]   # times and memory
#   bench/bench_window_start.sh callgrind [NAME=PATH ...] # instructions to the map, one start each
# Needs a tree built with -DMAZEKO_BUILD_BENCHMARKS=ON; installs xvfb (and valgrind for
# callgrind) if missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$here/../build" && pwd)
mode=time
if [ "${1:-}" = time ] || [ "${1:-}" = callgrind ]; then mode=$1; shift; fi
packages=(xvfb)
[ "$mode" = callgrind ] && packages+=(valgrind)
"$here/../scripts/install-packages.sh" "${packages[@]}"

# The Japanese locale, made here if the system has none, as a user's system would have it.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
    export LOCPATH="$here/data/locale"
    [ -d "$LOCPATH/ja_JP.UTF-8" ] || { mkdir -p "$LOCPATH" &&
        localedef --no-warnings=ascii -i ja_JP -f UTF-8 "$LOCPATH/ja_JP.UTF-8"; }
fi

programs=("minimal=$build/bench/minimal_window" "fonts=$build/bench/minimal_window --cjk-fonts"
          "mazeko=$build/src/app/mazeko" "$@")
locales=C.UTF-8,ja_JP.UTF-8
if [ "$mode" = callgrind ]; then
    out="$here/data/callgrind"
    mkdir -p "$out"
    rm -f "$out"/callgrind.*
    "$build/bench/bench_window_start" --rounds 1 --locales "$locales" \
        --wrap "valgrind --tool=callgrind --callgrind-out-file=$out/callgrind.%q{BENCH_RUN}" "${programs[@]}"
    for file in "$out"/callgrind.*.1; do
        printf '%-30s %14s instructions\n' "${file#"$out"/callgrind.}" "$(sed -n 's/^summary: //p' "$file")"
    done
else
    "$build/bench/bench_window_start" --rounds "${ROUNDS:-9}" --locales "$locales" --base minimal,fonts \
        "${programs[@]}"
fi
