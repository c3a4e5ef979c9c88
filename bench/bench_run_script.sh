#!/usr/bin/env bash
# scripts/run.sh to the window: seconds from the start of run.sh until マゼコ's main window
# is mapped on a private Xvfb with no window manager (polled every 20 ms), the first time on
# a new build folder and then ROUNDS times (default 3) with nothing to rebuild, each against
# the window's own start (the program run.sh built, started directly) in the same round.
# Each COMMIT (default HEAD) is exported with git archive into bench/data/run-COMMIT/; the
# packages run.sh wants are installed there as run.sh installs them, and a compiler cache
# set in the environment (CMAKE_CXX_COMPILER_LAUNCHER=ccache) is used as set.
#   bench/bench_run_script.sh [COMMIT ...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
"$repo/scripts/install-packages.sh" xvfb x11-utils

display=:$((200 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp 2> /dev/null & xvfb=$!
trap 'kill $xvfb 2> /dev/null || true' EXIT
until xdpyinfo -display "$display" > /dev/null 2>&1; do sleep 0.1; done

mapped() {  # whether a window of class mazeko is viewable
    local id
    for id in $(xwininfo -display "$display" -root -tree 2> /dev/null | awk '/\("mazeko" "mazeko"\)/ { print $1 }'); do
        xwininfo -display "$display" -id "$id" 2> /dev/null | grep -q IsViewable && return 0
    done
    return 1
}

to_window() {  # LOG COMMAND...: seconds from the start of COMMAND until the window is mapped
    local log=$1 start end pid
    shift
    start=$(date +%s.%N)
    DISPLAY=$display "$@" > "$log" 2>&1 & pid=$!
    until mapped; do
        kill -0 "$pid" 2> /dev/null || { echo "no window: $*" >&2; tail "$log" >&2; return 1; }
        sleep 0.02
    done
    end=$(date +%s.%N)
    kill "$pid"
    wait "$pid" 2> /dev/null || true
    while mapped; do sleep 0.02; done
    printf '%.1f' "$(echo "$end - $start" | bc -l)"
}

printf '%-12s %10s %10s %12s %8s\n' commit first "second" "window alone" "× alone"
for commit in "${@:-HEAD}"; do
    name=$(git -C "$repo" rev-parse --short "$commit")
    tree=$here/data/run-$name
    rm -rf "$tree"
    mkdir -p "$tree"
    git -C "$repo" archive "$commit" | tar -x -C "$tree"
    first=$(to_window "$tree/run.log" "$tree/scripts/run.sh")
    for _ in $(seq "${ROUNDS:-3}"); do
        second=$(to_window "$tree/run.log" "$tree/scripts/run.sh")
        alone=$(to_window "$tree/window.log" "$tree/build/src/app/mazeko")
        printf '%-12s %10s %10s %12s %8.1f\n' "$name" "$first" "$second" "$alone" "$(echo "$second / $alone" | bc -l)"
        first=-
    done
done
