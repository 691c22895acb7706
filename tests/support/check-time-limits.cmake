# Fails when an entry of the build's ctest has no time limit (TIMEOUT).
#
#   cmake -DBUILD=<build folder> -P check-time-limits.cmake
#
# Reads the build's CTestTestfile.cmake files as ctest does, with the three commands they use
# defined here to note the entries and the properties set on them. (`ctest --show-only` would
# answer too, but it writes the run's log, which the ctest running this check is writing.)
function(subdirs)
  foreach(dir IN LISTS ARGN)
    include(${CMAKE_CURRENT_LIST_DIR}/${dir}/CTestTestfile.cmake OPTIONAL)
  endforeach()
endfunction()
function(add_test name)
  set_property(GLOBAL APPEND PROPERTY entries ${name})
endfunction()
# set_tests_properties(name ... PROPERTIES key value ...): each argument is read alone, since a
# value may hold a list.
function(set_tests_properties)
  set(names "")
  set(index 0)
  while(index LESS ARGC AND NOT ARGV${index} STREQUAL "PROPERTIES")
    list(APPEND names ${ARGV${index}})
    math(EXPR index "${index} + 1")
  endwhile()
  math(EXPR index "${index} + 1")
  while(index LESS ARGC)
    if(ARGV${index} STREQUAL "TIMEOUT")
      set_property(GLOBAL APPEND PROPERTY limited ${names})
    endif()
    math(EXPR index "${index} + 2")
  endwhile()
endfunction()

include(${BUILD}/CTestTestfile.cmake)
get_property(entries GLOBAL PROPERTY entries)
get_property(limited GLOBAL PROPERTY limited)
if(NOT entries)
  message(FATAL_ERROR "no ctest entries found under ${BUILD}")
endif()
list(REMOVE_ITEM entries ${limited})
if(entries)
  list(JOIN entries ", " unlimited)
  message(FATAL_ERROR "ctest entries without a time limit (TIMEOUT; mmdb_test_timeout in cmake/MmdbHelpers.cmake): ${unlimited}")
endif()
