#!/usr/bin/env bash
# Builds the game (Release) and runs it from the menu: in a window when a display is there,
# otherwise the headless runner plays the game from its script (the menu's rewards and Play, the game scene,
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
  # A store of its own, fresh each run: the script's claims are not the player's.
  rm -rf build/release/demo-store
  exec build/release/src/lastday --headless --script content/scripts/game.txt --store build/release/demo-store \
    --trace build/release/demo-trace.jsonl --print-trace=scene,tap,claim,reward,pause,death,banner,ending,ad "$@"
fi
