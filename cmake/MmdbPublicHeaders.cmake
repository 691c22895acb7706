# The installed headers: what a program that uses the library includes, and what those include,
# no more. A program includes the data-access classes (MediaManager/DBInterface, but for the
# headers that folder keeps private), the logger they take, and the calls that open a database,
# make its schema, replace stand-ins and take the library's log lines, events and error texts. The build follows their
# includes (cmake/PublicHeaderClosure.cmake) into public-headers.txt of the build folder whenever a header
# changes, and fails when one of them reaches a header a folder keeps private; `cmake --install`
# installs that list. The test install_headers compiles each installed header alone.
set(public_header_entry_points
  Platform/DB/Database.h Platform/DB/ServerDatabase.h Platform/DB/StandIns.h Db/Embedded/Schema.h
  Platform/Log/MMDebug.h Platform/Log/LogSink.h Platform/Events/EventSink.h Platform/Error/MmEvErrors.h)
file(GLOB data_access_headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/MediaManager/DBInterface/*.h)
get_property(private_headers GLOBAL PROPERTY MMDB_PRIVATE_HEADERS)
set(public_header_roots ${public_header_entry_points} ${data_access_headers})
list(REMOVE_ITEM public_header_roots ${private_headers})

list(JOIN public_header_roots "\n" roots_text)
list(JOIN private_headers "\n" private_text)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/public-header-roots.txt CONTENT "${roots_text}\n" @ONLY)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/private-headers.txt CONTENT "${private_text}\n" @ONLY)

file(GLOB_RECURSE library_headers CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/Platform/*.h ${PROJECT_SOURCE_DIR}/Db/*.h ${PROJECT_SOURCE_DIR}/HistoryDB/*.h
  ${PROJECT_SOURCE_DIR}/MediaManager/*.h)
set(MMDB_PUBLIC_HEADERS ${PROJECT_BINARY_DIR}/public-headers.txt)
add_custom_command(OUTPUT ${MMDB_PUBLIC_HEADERS}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DROOTS=${PROJECT_BINARY_DIR}/public-header-roots.txt
          -DPRIVATE=${PROJECT_BINARY_DIR}/private-headers.txt -DOUTPUT=${MMDB_PUBLIC_HEADERS}
          -P ${PROJECT_SOURCE_DIR}/cmake/PublicHeaderClosure.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/PublicHeaderClosure.cmake ${PROJECT_BINARY_DIR}/public-header-roots.txt
          ${PROJECT_BINARY_DIR}/private-headers.txt ${library_headers}
  COMMENT "Listing the public headers and what they include"
  VERBATIM)
add_custom_target(mmdb_public_headers DEPENDS ${MMDB_PUBLIC_HEADERS})
# Whatever builds the library has the list ready for `cmake --install`.
add_dependencies(mmdb mmdb_public_headers)

# Each header under include/mmdb/ at its path in the source tree: `#include "Platform/DB/Database.h"`
# with -I<prefix>/include/mmdb (what mmdb.pc and the CMake package give).
install(CODE "
  file(STRINGS \"${MMDB_PUBLIC_HEADERS}\" headers)
  foreach(header IN LISTS headers)
    get_filename_component(folder \${header} DIRECTORY)
    file(INSTALL \"${PROJECT_SOURCE_DIR}/\${header}\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_INCLUDEDIR}/mmdb/\${folder}\")
  endforeach()")
