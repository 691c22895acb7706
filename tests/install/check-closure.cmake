# cmake -DCLOSURE=<PublicHeaderClosure.cmake> -DWORK=<folder> -P check-closure.cmake
# The public-header list on a small tree: it holds the roots and what they include, through other
# headers, and nothing else; and it is refused, naming the header and its include, as soon as a
# public header reaches a private one.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/src/Api/Entry.h "#pragma once\n#include \"Api/Types.h\"\n#include <string>\n")
file(WRITE ${WORK}/src/Api/Types.h "#pragma once\n  #  include \"Core/Values.h\"\n")
file(WRITE ${WORK}/src/Core/Values.h "#pragma once\n")
file(WRITE ${WORK}/src/Core/Engine.h "#pragma once\n")
file(WRITE ${WORK}/src/Unused.h "#pragma once\n")
file(WRITE ${WORK}/roots.txt "Api/Entry.h\n")
file(WRITE ${WORK}/private.txt "Core/Engine.h\n")

function(list_public expect_failure)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK}/src -DROOTS=${WORK}/roots.txt -DPRIVATE=${WORK}/private.txt
            -DOUTPUT=${WORK}/public.txt -P ${CLOSURE}
    RESULT_VARIABLE rc ERROR_VARIABLE errors)
  if(expect_failure AND rc EQUAL 0)
    message(FATAL_ERROR "a public header reaches a private one, and the list was made")
  elseif(NOT expect_failure AND NOT rc EQUAL 0)
    message(FATAL_ERROR "the list was refused:\n${errors}")
  endif()
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

list_public(FALSE)
file(READ ${WORK}/public.txt listed)
if(NOT listed STREQUAL "Api/Entry.h\nApi/Types.h\nCore/Values.h\n")
  message(FATAL_ERROR "wrong public headers:\n${listed}")
endif()

file(APPEND ${WORK}/src/Core/Values.h "#include \"Core/Engine.h\"\n")
list_public(TRUE)
if(NOT errors MATCHES "Core/Values.h includes Core/Engine.h, a private header")
  message(FATAL_ERROR "the refusal does not name the private include:\n${errors}")
endif()
file(REMOVE_RECURSE ${WORK})
