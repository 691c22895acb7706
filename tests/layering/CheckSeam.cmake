# Fails, naming each line, when a core file of the table layer (Platform/DB outside its back
# ends' folders Sqlite/, Odbc/ and Postgres/) reaches a back end past the seam (Backend.h): an
# engine's header or one of its names in code, or a header of a back end's folder.
# BackendFactory.cpp, the one place that names the back ends, is the exception.
set(engine_include "^[ \t]*#[ \t]*include[ \t]*[\"<](sqlite3|sql|sqlext|sqltypes|sqlucode)\\.h[\">]")
set(backend_include "^[ \t]*#[ \t]*include[ \t]*\"Platform/DB/(Sqlite|Odbc|Postgres)/")
# A comment may mention an engine's names; code may not.
set(engine_name "^[ \t]*[^ \t/].*(sqlite3|SQLITE_|SQLHANDLE|SQLHSTMT|SQLHDBC|SQLHENV|SQLRETURN|SQLSMALLINT)")
file(GLOB_RECURSE sources ${ROOT}/Platform/DB/*.h ${ROOT}/Platform/DB/*.cpp)
set(found "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH name ${ROOT} ${source})
  if(name MATCHES "^Platform/DB/(Sqlite|Odbc|Postgres)/" OR name STREQUAL "Platform/DB/BackendFactory.cpp")
    continue()
  endif()
  file(STRINGS ${source} lines REGEX "${engine_include}|${backend_include}|${engine_name}")
  foreach(line IN LISTS lines)
    string(APPEND found "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "The table layer's core reaches a back end past the seam:${found}")
endif()
message(STATUS "The table layer's core reaches its back ends only through the seam and BackendFactory.cpp")
