#!/usr/bin/env bash
# Renders the PNG icons from icons/mazeko.svg, and the 16 px one from its own drawing
# (needs librsvg2-bin). The PNGs are kept in the repository, so building does not need this.
set -euo pipefail
cd "$(dirname "$0")/icons"
for size in 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" mazeko.svg -o "mazeko-$size.png"
done
rsvg-convert -w 16 -h 16 mazeko-16.svg -o mazeko-16.png
