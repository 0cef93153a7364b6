# The web build's libraries, as the same targets the desktop build finds on the system:
# - SDL2 and Bullet are compiled here from Debian's source packages, which scripts/web.sh unpacks
#   into LD_WEB_SOURCES (sdl2/, bullet/). SDL2 uses the configuration for Emscripten that it ships.
# - OpenAL, OpenGL ES 3 (as WebGL2) and EGL are Emscripten's own.
# - GLM, nlohmann-json and stb are Debian's headers, seen through a folder of links so that the
#   host's other system headers stay out of the build.
# - Navigation has no C++ library here: src/platform/web reaches Recast Navigation's WebAssembly
#   build through its JavaScript interface.
# C++ exceptions as WebAssembly's own, in every library: the scene reader catches the JSON
# reader's errors, and a catch needs the same kind of throw on the way.
add_compile_options(-fwasm-exceptions)
# This C++ library's coroutines are still the experimental ones (platform/core/Coroutine.h).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)

set(LD_WEB_SOURCES ${CMAKE_SOURCE_DIR}/build/web-deps/src CACHE PATH
  "Where scripts/web.sh unpacked the sources of SDL2 (sdl2/) and Bullet (bullet/)")
set(LD_HOST_INCLUDE /usr/include CACHE PATH "Where the host keeps GLM, nlohmann-json and stb")
foreach(dir sdl2 bullet)
  if(NOT EXISTS ${LD_WEB_SOURCES}/${dir})
    message(FATAL_ERROR "${LD_WEB_SOURCES}/${dir} is missing: scripts/web.sh fetches it")
  endif()
endforeach()

set(ld_host_links ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${ld_host_links})
foreach(dir glm nlohmann stb)
  if(NOT EXISTS ${ld_host_links}/${dir})
    file(CREATE_LINK ${LD_HOST_INCLUDE}/${dir} ${ld_host_links}/${dir} SYMBOLIC)
  endif()
endforeach()
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${ld_host_links})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${ld_host_links})

# stb's implementations (Debian keeps them in a shared library of the host's).
set(ld_stb_source ${CMAKE_BINARY_DIR}/stb_implementations.c)
file(WRITE ${ld_stb_source}.new [=[
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>
#include <stb/stb_vorbis.h>
]=])
file(COPY_FILE ${ld_stb_source}.new ${ld_stb_source} ONLY_IF_DIFFERENT)
add_library(ld_stb STATIC ${ld_stb_source})
target_include_directories(ld_stb SYSTEM PUBLIC ${ld_host_links} ${ld_host_links}/stb)
target_compile_options(ld_stb PRIVATE -w)
add_library(PkgConfig::STB ALIAS ld_stb)
# Ogg Vorbis: the desktop decodes with libvorbisfile; until libogg and libvorbis are compiled here
# as well, the page decodes its own packed sounds with stb's decoder (audio/AudioClip.cpp).
add_library(PkgConfig::VORBISFILE INTERFACE IMPORTED)

# SDL2: the files of the subsystems that its Emscripten configuration switches on.
set(ld_sdl ${LD_WEB_SOURCES}/sdl2/src)
set(ld_sdl_dirs . atomic audio audio/dummy audio/disk audio/emscripten cpuinfo dynapi events file
  filesystem/emscripten haptic haptic/dummy hidapi joystick joystick/emscripten libm loadso/dlopen
  locale locale/emscripten misc misc/emscripten power power/emscripten render render/opengles2
  render/software sensor sensor/dummy stdlib thread thread/generic timer timer/unix video
  video/emscripten video/yuv2rgb)
set(ld_sdl_sources)
foreach(dir ${ld_sdl_dirs})
  file(GLOB s ${ld_sdl}/${dir}/*.c)
  list(APPEND ld_sdl_sources ${s})
endforeach()
add_library(ld_sdl2 STATIC ${ld_sdl_sources})
target_include_directories(ld_sdl2 SYSTEM PUBLIC ${LD_WEB_SOURCES}/sdl2/include)
target_include_directories(ld_sdl2 PRIVATE ${ld_sdl})
target_compile_options(ld_sdl2 PRIVATE -w)
add_library(SDL2::SDL2 ALIAS ld_sdl2)

# Bullet: its three one-file builds of the parts the game uses.
set(ld_bt ${LD_WEB_SOURCES}/bullet/src)
add_library(ld_bullet_web STATIC ${ld_bt}/btLinearMathAll.cpp ${ld_bt}/btBulletCollisionAll.cpp
  ${ld_bt}/btBulletDynamicsAll.cpp)
target_include_directories(ld_bullet_web SYSTEM PUBLIC ${ld_bt})
target_compile_options(ld_bullet_web PRIVATE -w)
add_library(ld_bullet INTERFACE)
target_link_libraries(ld_bullet INTERFACE ld_bullet_web)

add_library(OpenAL::OpenAL INTERFACE IMPORTED)
target_link_options(OpenAL::OpenAL INTERFACE -lopenal)
add_library(PkgConfig::GLES INTERFACE IMPORTED)
target_link_options(PkgConfig::GLES INTERFACE -sUSE_WEBGL2=1 -sFULL_ES3=1)
add_library(PkgConfig::EGL INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)
add_library(ld_recast INTERFACE)

if(LD_BUILD_TESTS)
  # GoogleTest from the sources Debian ships with it.
  set(LD_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${LD_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)  # GTest::gtest
endif()
