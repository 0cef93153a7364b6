#!/usr/bin/env bash
# Builds the game for a phone's browser into build/web/site (index.html and its files; serve the
# folder over HTTP, see the README). Installs what it needs, fetches the sources of SDL2 and Bullet
# from Debian and the navigation module from npm into build/web-deps (kept between runs), makes
# the generated assets with the desktop build's generators and packs them with the content.
#   scripts/web.sh          build
#   scripts/web.sh test     build, then run the web build's tests: navigation under node, and the
#                           scripted phone in headless Chromium (tests/web)
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-build}
case "$mode" in build | test) ;; *) echo "usage: scripts/web.sh [test]" >&2; exit 2 ;; esac

scripts/deps.sh  # the desktop build: the asset generators are native tools
jobs=$(nproc)
deps=build/web-deps
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi

# Debian's packages: the compiler, the source fetcher, the sound encoder, the browser for tests.
packages=(emscripten dpkg-dev vorbis-tools)
[ "$mode" = test ] && packages+=(chromium)
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The sources of SDL2 and Bullet, as Debian ships them (with Debian's patches applied).
fetch_source() {  # package, folder name
  [ -e "$deps/src/$2" ] && return
  if ! apt-get source --print-uris -qq "$1" >/dev/null 2>&1; then
    echo "Enabling Debian's source packages"
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $SUDO tee /etc/apt/sources.list.d/lastday-deb-src.sources >/dev/null
    $SUDO apt-get update -qq
  fi
  mkdir -p "$deps/src"
  (cd "$deps/src" && apt-get source -qq "$1" 2>&1 | grep -v "^W: Download is performed unsandboxed" || true)
  local unpacked
  unpacked=$(cd "$deps/src" && ls -d "$1"-[0-9]*/ | head -n1)
  [ -n "$unpacked" ] || { echo "scripts/web.sh: apt-get source $1 unpacked nothing" >&2; exit 1; }
  ln -sfn "${unpacked%/}" "$deps/src/$2"
}
fetch_source libsdl2 sdl2
fetch_source bullet bullet

# From npm: the navigation library's WebAssembly build and its interface, and the browser driver.
npm_packages=(@recast-navigation/core@0.44.0 @recast-navigation/wasm@0.44.0 playwright-core@1.66.1)
have_npm() {
  local spec name version
  for spec in "${npm_packages[@]}"; do
    name=${spec%@*} version=${spec##*@}
    node -e "process.exit(require('./$deps/npm/node_modules/$name/package.json').version === '$version' ? 0 : 1)" \
      2>/dev/null || return 1
  done
}
if ! have_npm; then
  mkdir -p "$deps/npm"
  npm install --prefix "$deps/npm" --no-save --no-package-lock --no-audit --no-fund --loglevel=error \
    "${npm_packages[@]}"
fi

# The generated assets, by the desktop build.
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target ld_assets

cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"

site=build/web/site
total=0
for f in "$site"/index.html "$site"/*.js "$site"/*.wasm "$site"/*.data "$site"/navigation/*.js \
  "$site"/navigation/*.mjs "$site"/navigation/*.wasm; do
  total=$((total + $(gzip -9 -c "$f" | wc -c)))
done
echo "The page is in $site: $(awk "BEGIN { printf \"%.1f\", $total / 1048576 }") MiB to download (gzip)."

if [ "$mode" = test ]; then
  export CTEST_PARALLEL_LEVEL=$jobs
  ctest --preset web --timeout 300
  node --test tests/web/
fi
