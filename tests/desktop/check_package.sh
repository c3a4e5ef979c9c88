#!/usr/bin/env bash
# Builds the Debian package with CPack and runs lintian on it: no errors, and no warnings.
# Exits 77 (skipped) where the tools are missing.
set -euo pipefail
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$tool" > /dev/null || { echo "skipped: $tool is not installed" >&2; exit 77; }
done
cd "$build"
rm -f mazeko_*.deb
cpack -G DEB > cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }
deb=$(ls mazeko_*.deb)
dpkg-deb -f "$deb" Package Depends Recommends Suggests
# Readable on a fresh system, even with --no-install-recommends: a Japanese font is required.
dpkg-deb -f "$deb" Depends | grep -qF 'fonts-noto-cjk | fonts-ipaexfont-gothic | fonts-japanese-gothic' ||
    { echo "the package does not depend on a Japanese font" >&2; exit 1; }
# MeCab's library comes with the program, though it is loaded only for the kanji readings
# and so not seen by dpkg-shlibdeps; its dictionary is only recommended.
dpkg-deb -f "$deb" Depends | grep -q 'libmecab2' || { echo "libmecab2 is not a dependency" >&2; exit 1; }
dpkg-deb -f "$deb" Recommends | grep -q 'mecab-ipadic-utf8' || { echo "the dictionary is not recommended" >&2; exit 1; }
# 読み上げ: speech-dispatcher's client library is linked; the daemon and its Japanese voice
# are recommended, as the button says what to install without them.
dpkg-deb -f "$deb" Depends | grep -q 'libspeechd2' || { echo "libspeechd2 is not a dependency" >&2; exit 1; }
dpkg-deb -f "$deb" Recommends | grep -q 'speech-dispatcher-espeak-ng' ||
    { echo "the Japanese voice is not recommended" >&2; exit 1; }
dpkg-deb -f "$deb" Suggests | grep -q 'skkdic' || { echo "SKK's word list is not suggested" >&2; exit 1; }
contents=$(dpkg-deb -c "$deb")
for file in usr/bin/mazeko usr/bin/mazeko-cli usr/share/man/man1/mazeko-cli.1.gz usr/share/man/ja/man1/mazeko.1.gz \
            usr/share/applications/io.github.mazeko.Mazeko.desktop usr/share/metainfo/io.github.mazeko.Mazeko.metainfo.xml \
            usr/share/icons/hicolor/128x128/apps/io.github.mazeko.Mazeko.png usr/share/doc/mazeko/copyright; do
    grep -q " ./$file\$" <<< "$contents" || { echo "missing from the package: $file" >&2; exit 1; }
done
report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
echo "$report"
if grep -qE '^(E|W):' <<< "$report"; then exit 1; fi
