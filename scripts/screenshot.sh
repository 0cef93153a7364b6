#!/usr/bin/env bash
# Renders the README's screenshot: the lit bedroom fixture at 800 x 500 (offscreen when there is no
# display). Usage: scripts/screenshot.sh [OUTPUT.png]   (default docs/images/lit_room.png)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
out=${1:-docs/images/lit_room.png}
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target lastday
mkdir -p "$(dirname "$out")"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then export SDL_VIDEODRIVER=offscreen; fi
build/release/src/lastday --content tests/fixtures/render/content --scene lit_room --size 800x500 \
  --screenshot "$out" --frames 30
