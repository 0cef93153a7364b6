#!/usr/bin/env bash
# Builds the game (Release) and runs it from the menu: in a window when a display is there,
# otherwise the headless runner plays the game from its script (the menu's Play, the game scene,
# the pause panel, a death a day to the ending and back, the way back to the menu), printing
# what happened.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target lastday
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/src/lastday "$@"
else
  echo "No display: the headless runner plays the game from the menu by its script."
  exec build/release/src/lastday --headless --script content/scripts/game.txt \
    --trace build/release/demo-trace.jsonl --print-trace=scene,tap,pause,death,banner,ending,ad "$@"
fi
