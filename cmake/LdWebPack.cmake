# Lays out the page's files in OUT: CONTENT without the generators' recipes, and the generated
# ASSETS with each WAV sound encoded as Ogg Vorbis by OGGENC (again only when the WAV is newer).
# Ogg at quality 4 is a tenth of the WAV's size, and the engine reads both.
# Run as: cmake -DCONTENT=... -DASSETS=... -DOUT=... -DOGGENC=... -P LdWebPack.cmake
foreach(v CONTENT ASSETS OUT OGGENC)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "LdWebPack.cmake needs -D${v}=...")
  endif()
endforeach()
if(NOT EXISTS ${ASSETS}/manifest.json)
  message(FATAL_ERROR "${ASSETS} holds no generated assets: build the desktop's ld_assets first")
endif()

file(REMOVE_RECURSE ${OUT}/content)
file(COPY ${CONTENT}/ DESTINATION ${OUT}/content PATTERN recipes EXCLUDE PATTERN README.md EXCLUDE)

# Every folder of generated assets as it is (textures, sprites, meshes, ...), but the sounds and
# the navigation meshes that a run of the desktop game keeps there.
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${ASSETS} ${ASSETS}/*)
foreach(folder ${folders})
  if(NOT IS_DIRECTORY ${ASSETS}/${folder} OR folder STREQUAL "sfx" OR folder STREQUAL "cache")
    continue()
  endif()
  file(REMOVE_RECURSE ${OUT}/assets/${folder})
  file(COPY ${ASSETS}/${folder}/ DESTINATION ${OUT}/assets/${folder})
endforeach()

file(MAKE_DIRECTORY ${OUT}/assets/sfx)
file(GLOB wavs ${ASSETS}/sfx/*.wav)
file(GLOB oggs ${OUT}/assets/sfx/*.ogg)
set(wanted)
foreach(wav ${wavs})
  get_filename_component(name ${wav} NAME_WE)
  set(ogg ${OUT}/assets/sfx/${name}.ogg)
  list(APPEND wanted ${ogg})
  if(NOT EXISTS ${ogg} OR ${wav} IS_NEWER_THAN ${ogg})
    execute_process(COMMAND ${OGGENC} --quiet --quality=4 -o ${ogg}.tmp ${wav} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${wav}: oggenc failed (${rc})")
    endif()
    file(RENAME ${ogg}.tmp ${ogg})
  endif()
endforeach()
foreach(ogg ${oggs})
  if(NOT ogg IN_LIST wanted)
    file(REMOVE ${ogg})
  endif()
endforeach()
