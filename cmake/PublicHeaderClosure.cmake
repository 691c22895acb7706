# cmake -DSOURCE_DIR=… -DROOTS=file -DPRIVATE=file -DOUTPUT=file -P PublicHeaderClosure.cmake
# Writes to OUTPUT the headers a caller of the library can reach: the roots (one path per line,
# relative to SOURCE_DIR) and every header they include, directly or through others, sorted.
# Fails when one of them includes a header that is not in the source tree, or one declared
# private (PRIVATE: one path per line), so such a header is never installed.
# Only quoted includes are followed; they are written relative to SOURCE_DIR.
cmake_minimum_required(VERSION 3.25)
foreach(var IN ITEMS SOURCE_DIR ROOTS PRIVATE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "PublicHeaderClosure.cmake needs -D${var}=…")
  endif()
endforeach()

file(STRINGS ${ROOTS} pending)
file(STRINGS ${PRIVATE} private_headers)
set(reached "")
set(problems "")
while(pending)
  list(POP_FRONT pending header)
  if(header IN_LIST reached)
    continue()
  endif()
  list(APPEND reached ${header})
  file(STRINGS ${SOURCE_DIR}/${header} include_lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS include_lines)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${line}")
    if(included IN_LIST private_headers)
      string(APPEND problems "  ${header} includes ${included}, a private header\n")
    elseif(NOT EXISTS ${SOURCE_DIR}/${included})
      string(APPEND problems "  ${header} includes ${included}, which is not in the source tree\n")
    elseif(NOT included IN_LIST reached)
      list(APPEND pending ${included})
    endif()
  endforeach()
endwhile()

if(problems)
  message(FATAL_ERROR "A public header reaches a header that cannot be installed:\n${problems}")
endif()
list(SORT reached)
list(JOIN reached "\n" text)
file(WRITE ${OUTPUT} "${text}\n")
