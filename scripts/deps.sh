#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, when any is missing. Run by play.sh, test.sh,
# profile.sh (which adds valgrind: LD_WITH_PROFILER=1) and fuzz.sh (which adds clang, libFuzzer's
# runtime and the symboliser: LD_WITH_FUZZER=1).
set -euo pipefail
LD_PACKAGES=(build-essential cmake pkg-config git
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libbullet-dev librecast-dev libopenal-dev
  libglm-dev nlohmann-json3-dev libstb-dev libvorbis-dev fonts-dejavu-core
  libebur128-dev libsndfile1-dev libkissfft-dev
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth)
# The profiler only when profiling is asked for (scripts/profile.sh), the fuzzers' compiler only
# when fuzzing is (scripts/fuzz.sh, which test.sh runs).
if [ -n "${LD_WITH_PROFILER:-}" ]; then LD_PACKAGES+=(valgrind); fi
if [ -n "${LD_WITH_FUZZER:-}" ]; then LD_PACKAGES+=(clang libclang-rt-14-dev llvm); fi
missing=()
for p in "${LD_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
