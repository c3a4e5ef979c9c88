#!/usr/bin/env bash
# Installs into a scratch prefix and renders every manual page there with warnings on:
# any word from groff or man is a failure.
set -euo pipefail
build=$1 prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" > /dev/null
mapfile -t pages < <(find "$prefix/share/man" -name '*.1.gz' | sort)
[ "${#pages[@]}" -eq 4 ] || { echo "expected 4 manual pages, found ${#pages[@]}" >&2; exit 1; }
for page in "${pages[@]}"; do
    out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 > /dev/null)
    if [ -n "$out" ]; then
        printf '%s:\n%s\n' "$page" "$out" >&2
        exit 1
    fi
    # Rendered at all, with its name section.
    LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | grep -q 'mazeko' || { echo "$page: empty" >&2; exit 1; }
done
echo "${#pages[@]} pages render without warnings"
