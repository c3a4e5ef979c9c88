#!/usr/bin/env bash
# Installs what building and running マゼコ needs, builds the two programs and starts the
# window (with any Qt options given, e.g. -style fusion). The tests' and the package
# check's tools are left to test.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --programs
exec "$root/build/src/app/mazeko" "$@"
