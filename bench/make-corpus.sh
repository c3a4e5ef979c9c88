#!/usr/bin/env bash
# Writes bench/data/corpus.txt: the Japanese manual pages of Debian's manpages-ja,
# decompressed and joined (about 13 MB of UTF-8: Japanese prose, roff markup, ASCII).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if ! dpkg-query -W -f='${Status}' manpages-ja 2>/dev/null | grep -q 'install ok installed'; then
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
    "${sudo[@]}" apt-get install -y --no-install-recommends manpages-ja
fi
mkdir -p "$here/data"
find /usr/share/man/ja -name '*.gz' -print0 | sort -z | xargs -0 zcat > "$here/data/corpus.txt"
ls -l "$here/data/corpus.txt"
