#!/usr/bin/env bash
# Installs those of the given Debian packages that are missing; the rest are left alone.
# Without root, through sudo; where neither is at hand, says what to run as root and stops.
set -euo pipefail
missing=()
for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if ((${#missing[@]})); then
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        # sudo -v asks for the password where sudo wants one, and fails for a user it refuses.
        if ! command -v sudo > /dev/null || ! sudo -v 2> /dev/null; then
            {
                echo "Missing Debian packages: ${missing[*]}"
                echo "Installing them needs root, and sudo is not available to you. As root, run:"
                echo
                echo "    apt-get install --no-install-recommends ${missing[*]}"
                echo
                echo "then run this again."
            } >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
