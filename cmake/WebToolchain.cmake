# The web build: Debian's Emscripten (package `emscripten`). Its cache is frozen, so none of its
# downloadable ports is used; the libraries it lacks are compiled from Debian's source packages
# (cmake/LdWebDependencies.cmake, fetched by scripts/web.sh).
set(LD_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Where Emscripten is installed")
# Programs built for the web run under node in tests; its fetch would take their files for URLs.
find_program(LD_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${LD_NODE};--no-experimental-fetch" CACHE STRING
  "How test programs of the web build run")
include(${LD_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
# Emscripten's JavaScript tools find their packages (acorn) only through NODE_PATH.
set(ENV{NODE_PATH} /usr/share/nodejs)
