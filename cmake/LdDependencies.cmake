# Every dependency is a Debian 12 package; nothing is downloaded.
if(EMSCRIPTEN)
  include(LdWebDependencies)
  return()
endif()
find_package(SDL2 CONFIG REQUIRED)
find_package(Bullet REQUIRED)            # the FindBullet module, not Bullet's CONFIG file
find_package(OpenAL REQUIRED)
find_package(glm REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)   # Ogg Vorbis, in audio/AudioClip
# The sound generator's: loudness and true peak, WAV files, the spectrogram's transform.
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(KISSFFT REQUIRED IMPORTED_TARGET kissfft-float)
find_package(Threads REQUIRED)

find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)
add_library(ld_recast INTERFACE)
target_include_directories(ld_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(ld_recast INTERFACE ${DETOUR_CROWD_LIBRARY} ${DETOUR_LIBRARY} ${RECAST_LIBRARY})

add_library(ld_bullet INTERFACE)
target_include_directories(ld_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(ld_bullet INTERFACE ${BULLET_LIBRARIES})

if(LD_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(LD_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
