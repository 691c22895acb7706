# mmdb_warnings(target)
# The project's warning flags; errors only with MMDB_WARNINGS_AS_ERRORS.
function(mmdb_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(MMDB_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12 reports std::string copies as overlapping, and the destruction of a std::variant
  # holding a std::string as freeing a non-heap object, at -O2 and above (known false positives;
  # the optimised configurations are the ones that reach -O2).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict $<$<NOT:$<CONFIG:Debug>>:-Wno-free-nonheap-object>)
  endif()
endfunction()

# mmdb_library_sources(SOURCES a.cpp ... [PRIVATE_HEADERS a.h ...])
# Adds a folder's sources to the library. PRIVATE_HEADERS names headers that only the library's
# own sources may include: the build fails when a public header reaches one of them, so they
# are never installed (cmake/MmdbPublicHeaders.cmake).
function(mmdb_library_sources)
  cmake_parse_arguments(ARG "" "" "SOURCES;PRIVATE_HEADERS" ${ARGN})
  if(ARG_SOURCES)
    target_sources(mmdb PRIVATE ${ARG_SOURCES})
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(header IN LISTS ARG_PRIVATE_HEADERS)
    set_property(GLOBAL APPEND PROPERTY MMDB_PRIVATE_HEADERS ${folder}/${header})
  endforeach()
endfunction()

# Every ctest entry has a time limit (ctest's TIMEOUT), so that a test that hangs fails within
# minutes and names itself instead of holding the run. MMDB_TEST_TIMEOUT is the default in
# seconds, a few times the slowest entry's time under the sanitizers on two busy cores; the few
# longer entries give their own (TIMEOUT of mmdb_add_test, SECONDS of mmdb_test_timeout). A
# ThreadSanitizer build runs every entry several times slower: its limits are three times these.
set(MMDB_TEST_TIMEOUT 600 CACHE STRING "Seconds a ctest entry may run before it fails (tripled under ThreadSanitizer)")

# mmdb_test_timeout(TESTS name ... [SECONDS n])
# Gives the entries their time limit: n seconds, or MMDB_TEST_TIMEOUT, scaled for the build.
function(mmdb_test_timeout)
  cmake_parse_arguments(ARG "" "SECONDS" "TESTS" ${ARGN})
  set(seconds ${MMDB_TEST_TIMEOUT})
  if(ARG_SECONDS)
    set(seconds ${ARG_SECONDS})
  endif()
  if(MMDB_SANITIZE STREQUAL "thread")
    math(EXPR seconds "${seconds} * 3")
  endif()
  set_tests_properties(${ARG_TESTS} PROPERTIES TIMEOUT ${seconds})
endfunction()

# mmdb_add_test(NAME SOURCES a_test.cpp ... [SHARDS n] [RESOURCE_LOCK name ...] [POSTGRESQL] [THREADS]
#               [TIMEOUT seconds])
# One GoogleTest executable, run by ctest as a few shards (GoogleTest's own sharding): each shard
# is one process running its share of the cases, so `ctest -j` runs the shards in parallel and
# the start-up of a sanitized process is paid a few times per suite, not once per case. The
# cases of a suite therefore share a process and must leave no state behind.
# RESOURCE_LOCK serialises shards that touch a process-wide resource (a fixed file path, say).
# POSTGRESQL runs the shards a second time on the test server (NAME.postgresql.<i>, see
# mmdb_add_postgresql_test).
# THREADS marks a suite whose cases run several threads or processes on one database: its entries
# carry the label `threads`, which `make tsan` runs under ThreadSanitizer (target
# mmdb_threaded_suites builds them).
# TIMEOUT: each entry's time limit in place of MMDB_TEST_TIMEOUT (see mmdb_test_timeout).
set(MMDB_TEST_SHARDS 4 CACHE STRING "Processes each test executable is split into under ctest")
function(mmdb_add_test name)
  cmake_parse_arguments(ARG "POSTGRESQL;THREADS" "SHARDS;TIMEOUT" "SOURCES;RESOURCE_LOCK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  mmdb_warnings(${name})
  # A suite's sources are compiled a few at a time as one unit: GoogleTest's and the fixtures'
  # templates are then generated once per batch, not once per file, which is most of a test
  # file's build time. Test code needs no optimisation to run fast (the work is the library's),
  # so the sanitized build compiles it unoptimised, which halves its build time again.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  if(MMDB_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  target_link_libraries(${name} PRIVATE mmdb mmdb_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  set(shards ${MMDB_TEST_SHARDS})
  if(ARG_SHARDS)
    set(shards ${ARG_SHARDS})
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    set(shard "GTEST_TOTAL_SHARDS=${shards}" "GTEST_SHARD_INDEX=${index}")
    add_test(NAME ${name}.${index} COMMAND ${name})
    set(environment ${shard} ${MMDB_TEST_SANITIZER_ENVIRONMENT})
    set_tests_properties(${name}.${index} PROPERTIES ENVIRONMENT "${environment}")
    mmdb_test_timeout(TESTS ${name}.${index} SECONDS ${ARG_TIMEOUT})
    set(entries ${name}.${index})
    if(ARG_RESOURCE_LOCK)
      set_tests_properties(${name}.${index} PROPERTIES RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
    endif()
    if(ARG_POSTGRESQL)
      mmdb_add_postgresql_test(NAME ${name}.postgresql.${index} COMMAND ${name}
        ENVIRONMENT ${shard} RESOURCE_LOCK ${ARG_RESOURCE_LOCK} TIMEOUT ${ARG_TIMEOUT})
      list(APPEND entries ${name}.postgresql.${index})
    endif()
    if(ARG_THREADS)
      set_property(TEST ${entries} APPEND PROPERTY LABELS threads)
    endif()
  endforeach()
  if(ARG_THREADS)
    set_property(GLOBAL APPEND PROPERTY MMDB_THREADED_SUITES ${name})
  endif()
endfunction()

# The test run's PostgreSQL server lives in a directory named after the build folder, so two
# build folders never share a server, and under /tmp, since its socket's path must stay short.
string(SHA1 build_folder_hash "${PROJECT_BINARY_DIR}")
string(SUBSTRING ${build_folder_hash} 0 12 build_folder_hash)
set(MMDB_TEST_POSTGRESQL_DIR /tmp/mmdb-pg-${build_folder_hash})
# The ODBC driver configuration of the test processes (tests/support/CMakeLists.txt).
set(MMDB_TEST_ODBC_DIR ${PROJECT_BINARY_DIR}/tests/odbc)

# mmdb_add_postgresql_test(NAME name COMMAND command ... [ENVIRONMENT VAR=value ...] [RESOURCE_LOCK name ...]
#                          [TIMEOUT seconds])
# A test that runs on the test server: ctest starts the server before the first such test and
# stops it after the last (fixture `postgresql`, tests/support), also when tests fail. The test
# finds the server through the env file named by MMDB_TEST_POSTGRESQL_ENV
# (tests/support/PostgresTestServer.h); that variable being set is what tells a suite to run on
# the server. `ctest -L postgresql` runs only these tests; `ctest -LE postgresql` leaves them out.
# TIMEOUT as for mmdb_add_test.
function(mmdb_add_postgresql_test)
  cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "COMMAND;ENVIRONMENT;RESOURCE_LOCK" ${ARGN})
  set(environment "MMDB_TEST_POSTGRESQL_ENV=${MMDB_TEST_POSTGRESQL_DIR}/env"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp"
      "ODBCSYSINI=${MMDB_TEST_ODBC_DIR}" ${MMDB_TEST_SANITIZER_ENVIRONMENT} ${ARG_ENVIRONMENT})
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_COMMAND})
  set_tests_properties(${ARG_NAME} PROPERTIES
    FIXTURES_REQUIRED postgresql LABELS postgresql ENVIRONMENT "${environment}")
  mmdb_test_timeout(TESTS ${ARG_NAME} SECONDS ${ARG_TIMEOUT})
  if(ARG_RESOURCE_LOCK)
    set_tests_properties(${ARG_NAME} PROPERTIES RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
endfunction()

# mmdb_unity_batches(target set batches source ...)
# Compiles the sources a few at a time as one unit (CMake's unity build): most of a unit's build
# time is the headers and templates every unit shares, and a batch pays for them once. A
# source's batch follows from its own file name alone, so adding a source never moves the others.
# File-local names of sources in one batch must differ. Each set of a
# target (named by `set`) has batches of its own. MMDB_UNITY_BUILD=OFF compiles every
# source alone, which is quicker when changing one source over and over.
function(mmdb_unity_batches target set batches)
  if(NOT MMDB_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  foreach(source IN LISTS ARGN)
    get_filename_component(name ${source} NAME_WE)
    string(MD5 digest ${name})
    string(SUBSTRING ${digest} 0 6 digest)
    math(EXPR batch "0x${digest} % ${batches}")
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${set}_${batch})
  endforeach()
endfunction()
