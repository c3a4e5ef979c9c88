#!/usr/bin/env bash
# Runs check_accessible_names.py against MAZEKO in a virtual display and a D-Bus session of
# its own, which starts the accessibility bus on demand. Exits 77 (skipped) without them.
#   check_accessible_names.sh MAZEKO
set -euo pipefail
mazeko=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" > /dev/null || { echo "skipped: $tool is not installed" >&2; exit 77; }
done
# Debian's own Python, which python3-pyatspi installs into.
/usr/bin/python3 -c 'import pyatspi' 2> /dev/null || { echo "skipped: python3-pyatspi is not installed" >&2; exit 77; }

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> /dev/null &
xvfb=$!
trap 'kill "$xvfb" 2> /dev/null || true; wait "$xvfb" 2> /dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")" XDG_RUNTIME_DIR=$work
# No voice: the window would start a speech-dispatcher that outlives the check.
export SPEECHD_ADDRESS="unix_socket:$work/no-speech-dispatcher" SPEECHD_CMD=false
# Only the check's own findings: the session bus and the window chat on standard error.
dbus-run-session -- /usr/bin/python3 "$here/check_accessible_names.py" "$mazeko" 2> >(grep -E '^(FAIL|Traceback| )' >&2)
