#!/usr/bin/env bash
# Installs what the build and tests need (only what is missing), then configures and builds.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-tools-dev qt6-l10n-tools
    libuchardet-dev
    fonts-noto-cjk qt6-translations-l10n
    desktop-file-utils appstream
    locales libc-l10n
    acl attr libxxhash-dev
    libmecab-dev mecab-ipadic-utf8
    man-db groff-base dpkg-dev file lintian
    xvfb dbus-daemon at-spi2-core python3-pyatspi
)

"$root/scripts/install-packages.sh" "${packages[@]}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$(nproc)"
