#!/usr/bin/env bash
# Prints what one simulated second of a scene costs, in instructions (callgrind), with no window:
# the difference between a run of WARMUP seconds and one of WARMUP + SECONDS, divided by SECONDS,
# so loading and the first seconds of settling are left out.
#   scripts/profile.sh SCENE [SECONDS] [lastday options...]
#   scripts/profile.sh devices 20 --script content/scripts/devices.txt
#   scripts/profile.sh devices_items_1900            # a bench scene (build/release/bench/content)
# LASTDAY=path/to/lastday measures another build (a baseline) with the same content; WARMUP
# (default 5) sets the first run's length; KEEP=DIR keeps the callgrind files there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ]; then
  sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
scene=$1
shift
seconds=20
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+([.][0-9]+)?$ ]]; then
  seconds=$1
  shift
fi
warmup=${WARMUP:-5}
LD_WITH_PROFILER=1 "$root/scripts/deps.sh"

lastday=${LASTDAY:-}
if [ -z "$lastday" ]; then
  (cd "$root" && cmake --preset release >/dev/null &&
    cmake --build --preset release -j "$(nproc)" --target lastday ld_bench_scenes >/dev/null)
  lastday=$root/build/release/src/lastday
fi
# A scene the game's build list lacks is looked for among the bench scenes.
content=()
if ! grep -q "\"name\": *\"$scene\"" "$root/content/build.json"; then
  bench=$root/build/release/bench/content
  if [ ! -f "$bench/build.json" ]; then
    (cd "$root" && cmake --preset release >/dev/null &&
      cmake --build --preset release -j "$(nproc)" --target ld_bench_scenes >/dev/null)
  fi
  content=(--content "$bench")
fi

export ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
out=${KEEP:-$(mktemp -d)}
mkdir -p "$out"
[ -n "${KEEP:-}" ] || trap 'rm -rf "$out"' EXIT
count() {  # SECONDS [options] -> instructions
  local s=$1
  shift
  local file=$out/callgrind.$scene.$s.out
  valgrind --tool=callgrind --callgrind-out-file="$file" \
    "$lastday" --headless --scene "$scene" "${content[@]}" --seconds "$s" "$@" >/dev/null 2>"$out/valgrind.log" ||
    { cat "$out/valgrind.log" >&2; exit 1; }
  sed -n 's/^summary: *//p' "$file"
}
a=$(count "$warmup" "$@")
b=$(count "$(awk -v w="$warmup" -v s="$seconds" 'BEGIN { print w + s }')" "$@")
per_second=$(awk -v a="$a" -v b="$b" -v s="$seconds" 'BEGIN { printf "%.0f", (b - a) / s }')
printf '%s: %s instructions per simulated second (%s s after %s s; %s)\n' \
  "$scene" "$per_second" "$seconds" "$warmup" "$(basename "$lastday")"
