#!/usr/bin/env bash
# Builds the game (Release) and runs it: in a window when a display is there, otherwise the
# headless runner on the demo scene, printing what happened.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target lastday
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/src/lastday "$@"
else
  echo "No display: the headless runner plays the devices floor from its script."
  exec build/release/src/lastday --headless --scene devices --script content/scripts/devices.txt \
    --trace build/release/demo-trace.jsonl --print-trace=scene,take,drop,door,device,noise "$@"
fi
