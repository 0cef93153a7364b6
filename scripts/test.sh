#!/usr/bin/env bash
# Builds and runs every test: the Release suite, the whole suite once more under
# AddressSanitizer and UndefinedBehaviorSanitizer, each fuzzer for a short while
# (LD_FUZZ_SECONDS, default 20) so that a new crash in a loader fails the run, then the web
# build played as a phone in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
LD_WITH_FUZZER=1 scripts/deps.sh
jobs=$(nproc)
export ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# The render tests skip without a GL context elsewhere; here they must really draw.
export LD_REQUIRE_GL=1
export CTEST_PARALLEL_LEVEL=$jobs
for preset in release asan; do
  echo "== $preset =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" --timeout 600
done
scripts/fuzz.sh "${LD_FUZZ_SECONDS:-20}"
echo "== web =="
scripts/web.sh test
echo "All tests passed."
