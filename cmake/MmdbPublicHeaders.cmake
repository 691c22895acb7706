# The installed headers: the interface a program of the product names, and what those headers
# include. That is every table, procedure and cursor declaration (row record and binding), the
# data-access classes with their base and its generic row operations (MediaManager/DBInterface,
# but for the headers that folder keeps private), the logger, the events and alerts, the error
# tables, and the calls that open a database, make its schema and replace stand-ins. The build
# follows their includes (cmake/PublicHeaderClosure.cmake) into public-headers.txt of the build
# folder whenever a header changes, and fails when one of them reaches a private header;
# `cmake --install` installs that list. The test install_headers compiles each installed header alone.
set(public_header_folders
  Db/Tbl Db/Proc Db/Cursor HistoryDB/Tbl MediaManager/DBInterface
  Platform/Log Platform/Events Platform/Error)
set(public_header_entry_points
  Platform/DB/Database.h Platform/DB/ServerDatabase.h Platform/DB/StandIns.h Db/Embedded/Schema.h)
# Private: what a folder declares so (PRIVATE_HEADERS of mmdb_library_sources), and what a
# caller never names of the table layer: the back ends' folders, the SQL translator, the
# connection, the seam between them and the failure seam of the tests.
set(private_header_folders Platform/DB/Sqlite Platform/DB/Odbc Platform/DB/Postgres Platform/DB/Sql)
set(private_table_layer_headers
  Platform/DB/Connection.h Platform/DB/Backend.h Platform/DB/BackendFactory.h Platform/DB/FailureSeam.h)

list(TRANSFORM public_header_folders APPEND /*.h OUTPUT_VARIABLE public_header_globs)
list(TRANSFORM private_header_folders APPEND /*.h OUTPUT_VARIABLE private_header_globs)
file(GLOB folder_public_headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${public_header_globs})
file(GLOB folder_private_headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${private_header_globs})
get_property(private_headers GLOBAL PROPERTY MMDB_PRIVATE_HEADERS)
list(APPEND private_headers ${folder_private_headers} ${private_table_layer_headers})
list(REMOVE_DUPLICATES private_headers)
list(SORT private_headers)
set(public_header_roots ${public_header_entry_points} ${folder_public_headers})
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
