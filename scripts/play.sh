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
  echo "No display: running the demo scene headless."
  exec build/release/src/lastday --headless --scene demo --seconds 10 --script content/scripts/demo.txt \
    --trace build/release/demo-trace.jsonl --print-trace "$@"
fi
