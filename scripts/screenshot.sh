#!/usr/bin/env bash
# Makes resources/screenshot.png, the picture in README: マゼコ in a virtual X server
# (Xvfb, openbox), a sentence opened from a file, its kanji read and translated with the
# keyboard.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" > /dev/null

"$root/scripts/install-packages.sh" xvfb openbox xdotool x11-utils imagemagick

work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
# The program first, then its window manager and display.
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2> /dev/null || true; sleep 0.2; done
    wait 2> /dev/null || true
    rm -rf "$work"
}
pids=()
trap cleanup EXIT
printf 'ラーメンを食べた。\n今日は東京で友達と会いました。\n' > "$work/sentence.txt"

export DISPLAY=$display LC_ALL=C.UTF-8 HOME=$work XDG_CONFIG_HOME=$work/config
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp & pids+=($!)
sleep 1
openbox & pids+=($!)
sleep 1
"$root/build/src/app/mazeko" 2> /dev/null & pids+=($!)
window=$(xdotool search --sync --onlyvisible --class mazeko | head -n 1)
xdotool windowactivate --sync "$window" 2> /dev/null || true
sleep 1

# File > Open, the file's name, Enter; then 漢字も読む (Alt+K) and 日本語→モニョ語 (Ctrl+Enter).
xdotool key alt+f; sleep 0.5
xdotool key o; sleep 1.5
xdotool type --delay 20 "$work/sentence.txt"; sleep 0.5
xdotool key Return; sleep 1.5
xdotool key alt+k; sleep 0.5
xdotool key ctrl+Return; sleep 1

# The window with the frame the window manager drew.
read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
info=$(xwininfo -id "$window")
field() { awk -F: -v key="$1" '$1 ~ key { gsub(/ /, "", $2); print $2 }' <<< "$info"; }
x=$(field 'Absolute upper-left X') y=$(field 'Absolute upper-left Y') width=$(field 'Width') height=$(field 'Height')
import -window root -crop "$((width + left + right))x$((height + top + bottom))+$((x - left))+$((y - top))" \
    +repage -strip "$root/resources/screenshot.png"
echo "wrote resources/screenshot.png"
