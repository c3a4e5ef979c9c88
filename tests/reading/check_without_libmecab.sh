#!/usr/bin/env bash
# Both programs start and translate without MeCab's library, and --kana then names the
# package to install: the library is hidden behind an empty file in a private mount
# namespace. Exits 77 (skipped) where that cannot be made (not root, no namespaces).
set -euo pipefail
window=$1 filter=$2
if [ -z "${MAZEKO_INSIDE:-}" ]; then
    [ "$(id -u)" -eq 0 ] || { echo "skipped: needs root" >&2; exit 77; }
    library=$(ldconfig -p | sed -n 's/^\s*libmecab\.so\.2 (libc6,x86-64) => //p' | head -n 1)
    [ -n "$library" ] || { echo "skipped: libmecab.so.2 is not installed" >&2; exit 77; }
    unshare --mount true 2> /dev/null || { echo "skipped: no mount namespaces here" >&2; exit 77; }
    exec unshare --mount env MAZEKO_INSIDE="$(readlink -f "$library")" "$0" "$@"
fi
mount --bind /dev/null "$MAZEKO_INSIDE"

"$window" --version > /dev/null
[ "$(printf 'かな' | "$filter")" = 'かばなば' ] || { echo "the filter does not translate" >&2; exit 1; }
status=0
err=$(printf '東京' | "$filter" --kana 2>&1 > /dev/null) || status=$?
[ "$status" -eq 1 ] || { echo "--kana exited with $status" >&2; exit 1; }
grep -q 'install the package mecab-ipadic-utf8' <<< "$err" || { echo "--kana said: $err" >&2; exit 1; }
echo "without libmecab: $err"
