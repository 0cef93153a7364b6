# Joins the one-line manifest entries written by the generators into manifest.json.
# Called as: cmake -DOUT=manifest.json -DENTRIES=entries.txt -P WriteManifest.cmake, where
# entries.txt names one entry file per line.
file(STRINGS ${ENTRIES} files)
set(body "")
foreach(entry ${files})
  file(READ ${entry} line)
  string(STRIP "${line}" line)
  if(body STREQUAL "")
    string(APPEND body "  ${line}")
  else()
    string(APPEND body ",\n  ${line}")
  endif()
endforeach()
file(WRITE ${OUT}.tmp "{\"assets\": [\n${body}\n]}\n")
file(RENAME ${OUT}.tmp ${OUT})
