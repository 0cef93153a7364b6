# The web page, built into build/web/site: the game as WebAssembly (lastday.js, lastday.wasm), its
# files (lastday.data, loaded by lastday-data.js), the navigation module (navigation/), and the
# page itself (index.html). Included from src/CMakeLists.txt after the `lastday` target.
set(LD_NATIVE_ASSET_DIR ${CMAKE_SOURCE_DIR}/build/release/assets CACHE PATH
  "The generated assets to pack: the desktop build's (the generators are native tools)")
set(LD_WEB_NPM ${CMAKE_SOURCE_DIR}/build/web-deps/npm/node_modules CACHE PATH
  "Where scripts/web.sh installed the navigation packages from npm")
set(ld_web ${CMAKE_SOURCE_DIR}/src/platform/web)
set(ld_site ${CMAKE_BINARY_DIR}/site)
file(MAKE_DIRECTORY ${ld_site}/navigation)

# The headers nearly every file of the engine and the game reads, parsed once: a quarter of the
# compile time (the CI machine builds this on two cores after the desktop suite).
target_precompile_headers(ld_engine PRIVATE <algorithm> <cmath> <functional> <memory> <string> <vector>
  ${CMAKE_SOURCE_DIR}/src/platform/core/World.h ${CMAKE_SOURCE_DIR}/src/platform/core/Registry.h
  ${CMAKE_SOURCE_DIR}/src/platform/core/Object.h)
target_precompile_headers(ld_game REUSE_FROM ld_engine)

set_target_properties(lastday PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${ld_site})
# -O2 when linking: the size that -O3's link-time passes give, in two thirds of their time.
target_link_options(lastday PRIVATE -O2
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sINITIAL_MEMORY=128MB -sENVIRONMENT=web
  -lidbfs.js -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=ccall
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  "SHELL:--pre-js ${ld_web}/page.js" "SHELL:--pre-js ${ld_web}/navigation.js")
set_property(TARGET lastday APPEND PROPERTY LINK_DEPENDS ${ld_web}/page.js ${ld_web}/navigation.js)

# The files: the content without the generators' recipes, and the generated assets with the
# sounds as Ogg Vorbis, an eighth of the size of the WAV files the generator writes.
find_program(LD_OGGENC oggenc REQUIRED)
file(GLOB_RECURSE ld_content_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
set(ld_pack ${CMAKE_BINARY_DIR}/pack)
add_custom_command(OUTPUT ${ld_site}/lastday.data ${ld_site}/lastday-data.js
  COMMAND ${CMAKE_COMMAND} -DCONTENT=${CMAKE_SOURCE_DIR}/content -DASSETS=${LD_NATIVE_ASSET_DIR}
          -DOUT=${ld_pack} -DOGGENC=${LD_OGGENC} -P ${CMAKE_SOURCE_DIR}/cmake/LdWebPack.cmake
  COMMAND python3 ${LD_EMSCRIPTEN_ROOT}/tools/file_packager.py ${ld_site}/lastday.data
          --preload ${ld_pack}/content@/content ${ld_pack}/assets@/assets
          --js-output=${ld_site}/lastday-data.js --use-preload-cache --no-node
  DEPENDS ${ld_content_files} ${LD_NATIVE_ASSET_DIR}/manifest.json
          ${CMAKE_SOURCE_DIR}/cmake/LdWebPack.cmake
  COMMENT "Packing the content and the generated assets for the page"
  VERBATIM)

# The navigation module: Recast Navigation's WebAssembly build and its JavaScript interface.
set(ld_nav_files
  ${LD_WEB_NPM}/@recast-navigation/core/dist/index.mjs=core.mjs
  ${LD_WEB_NPM}/@recast-navigation/core/LICENSE=LICENSE-core
  ${LD_WEB_NPM}/@recast-navigation/wasm/dist/recast-navigation.wasm.js=recast-navigation.wasm.js
  ${LD_WEB_NPM}/@recast-navigation/wasm/dist/recast-navigation.wasm.wasm=recast-navigation.wasm.wasm
  ${LD_WEB_NPM}/@recast-navigation/wasm/LICENSE=LICENSE-wasm)
set(ld_site_files)
foreach(pair ${ld_nav_files})
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(OUTPUT ${ld_site}/navigation/${to} COMMAND ${CMAKE_COMMAND} -E copy ${from}
    ${ld_site}/navigation/${to} DEPENDS ${from} VERBATIM)
  list(APPEND ld_site_files ${ld_site}/navigation/${to})
endforeach()
foreach(file index.html manifest.webmanifest)
  add_custom_command(OUTPUT ${ld_site}/${file} COMMAND ${CMAKE_COMMAND} -E copy ${ld_web}/${file}
    ${ld_site}/${file} DEPENDS ${ld_web}/${file} VERBATIM)
  list(APPEND ld_site_files ${ld_site}/${file})
endforeach()

add_custom_target(ld_site ALL DEPENDS ${ld_site}/lastday.data ${ld_site_files})
add_dependencies(lastday ld_site)

# A test program of the web build, run by node in its build folder, with the navigation module
# of the page beside it.
function(ld_web_test target)
  set(web ${CMAKE_SOURCE_DIR}/src/platform/web)
  # Compiled as the game is; linked without the long link-time passes, which a test can spare.
  target_link_options(${target} PRIVATE -O1 -sENVIRONMENT=node "SHELL:--pre-js ${web}/navigation.js")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${web}/navigation.js)
  add_dependencies(${target} ld_site)
  get_target_property(dir ${target} BINARY_DIR)
  if(NOT EXISTS ${dir}/navigation)
    file(CREATE_LINK ${CMAKE_BINARY_DIR}/site/navigation ${dir}/navigation SYMBOLIC)
  endif()
endfunction()
