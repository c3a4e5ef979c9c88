#!/usr/bin/env bash
# Installs the Debian packages needed (only those missing), then configures and builds in
# build/, incrementally.
#   scripts/setup.sh             the programs, the tests and the package check (test.sh)
#   scripts/setup.sh --programs  only what building and running mazeko and mazeko-cli need (run.sh)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

# To build: CMake and the compiler; Qt Widgets, and Qt Linguist's lrelease for the
# programs' Japanese messages; the charset detector (uchardet); xxHash, which checks a
# staged save; MeCab for the kanji readings; speech-dispatcher's client library for 読み上げ.
build_packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-l10n-tools
    libuchardet-dev libxxhash-dev libmecab-dev libspeechd-dev
)
# To run well: the Japanese fonts the window asks for, Qt's own Japanese texts, the kanji
# readings' dictionary (which the tests read too), and the voice that reads モニョ語 aloud
# (speech-dispatcher with espeak-ng, which the speaking test starts a daemon of).
run_packages=(fonts-noto-cjk qt6-translations-l10n mecab-ipadic-utf8 speech-dispatcher-espeak-ng)
# To test: the desktop metadata's validators (configure stops without them when testing is
# on); private Japanese and Shift_JIS locales and the system's Japanese error texts; ACLs
# and extended attributes kept on saving; the manual pages rendered with warnings on; the
# Debian package built and checked; the accessible names read from the accessibility bus
# in a virtual display, as a screen reader reads them; and Open JTalk's NAIST-jdic (16 MB),
# which the readings' tests read and which, unlike Debian's mecab-naist-jdic, does not make
# itself MeCab's default. The checked builds add clang (scripts/fuzz.sh, test-clang.sh).
test_packages=(
    desktop-file-utils appstream
    locales libc-l10n
    acl attr
    man-db groff-base dpkg-dev file lintian
    xvfb dbus-daemon at-spi2-core python3-pyatspi
    open-jtalk-mecab-naist-jdic
)

if [ "${1:-}" = --programs ]; then
    "$root/scripts/install-packages.sh" "${build_packages[@]}" "${run_packages[@]}"
    # A new build folder leaves the tests out, since their tools may be missing. One that
    # exists keeps its settings (test.sh's tests too), and the build configures it again
    # itself when a CMakeLists.txt has changed; only a build system that does not know the
    # target yet (made before it existed, or not by make) is configured here.
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
    elif ! grep -qs '^programs:' "$build/Makefile"; then
        cmake -S "$root" -B "$build"
    fi
    cmake --build "$build" --parallel "$(nproc)" --target programs
else
    "$root/scripts/install-packages.sh" "${build_packages[@]}" "${run_packages[@]}" "${test_packages[@]}"
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
    cmake --build "$build" --parallel "$(nproc)"
fi
