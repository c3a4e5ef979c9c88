#!/usr/bin/env bash
# Renders the PNG icons from icons/mazeko.svg (needs librsvg2-bin). The PNGs are kept in
# the repository, so building does not need this.
set -euo pipefail
cd "$(dirname "$0")/icons"
for size in 16 24 32 48 64 256; do
    rsvg-convert -w "$size" -h "$size" mazeko.svg -o "mazeko-$size.png"
done
