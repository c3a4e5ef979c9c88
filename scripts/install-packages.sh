#!/usr/bin/env bash
# Installs those of the given Debian packages that are missing; the rest are left alone.
# Without root, through sudo, after saying why it asks; where neither is at hand, says what
# to run as root and stops.
set -euo pipefail
missing=()
for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
((${#missing[@]})) || exit 0

as_root() {
    {
        echo "Installing them needs root. As root, run:"
        echo
        echo "    apt-get update && apt-get install --no-install-recommends ${missing[*]}"
        echo
        echo "then run this again."
    } >&2
    exit 1
}

echo "Missing Debian packages (${#missing[@]}): ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo > /dev/null; then
        echo "sudo is not installed." >&2
        as_root
    fi
    echo "Installing them needs root: sudo may ask for your password."
    # sudo -v asks for the password where sudo wants one; its own words say why it refuses.
    sudo -v || as_root
    sudo=(sudo)
fi
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
