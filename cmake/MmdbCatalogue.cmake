# Tables, procedures and the cursor are declarations only: one header per object, named after
# it, in Db/Tbl, HistoryDB/Tbl, Db/Proc and Db/Cursor. Adding a header is all it takes: the
# build lists it in the catalogue (Db/RowModel/Catalogue.h) that `mmdb schema` and the tests
# walk, and installs it.
set(declaration_dirs Db/Tbl HistoryDB/Tbl Db/Proc Db/Cursor)
set(declarations "")
foreach(dir IN LISTS declaration_dirs)
  file(GLOB found CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${dir}/*.h)
  list(SORT found)
  list(APPEND declarations ${found})
endforeach()

set(catalogue_includes "")
set(catalogue_entries "")
foreach(header IN LISTS declarations)
  get_filename_component(object ${header} NAME_WE)
  string(APPEND catalogue_includes "#include \"${header}\"\n")
  string(APPEND catalogue_entries "        entryFor<${object}_traits, ${object}>(),\n")
endforeach()

set(catalogue_source ${PROJECT_BINARY_DIR}/generated/Catalogue.cpp)
file(CONFIGURE OUTPUT ${catalogue_source} @ONLY CONTENT [=[
// Made by the build from the declaration headers; not kept in the source tree.
#include "Db/RowModel/Catalogue.h"

@catalogue_includes@
namespace mmdb::rowmodel {

std::span<const CatalogueEntry> catalogue() {
    static const CatalogueEntry entries[] = {
@catalogue_entries@    };
    return entries;
}

}  // namespace mmdb::rowmodel
]=])

target_sources(mmdb PRIVATE ${catalogue_source})
if(declarations)
  target_sources(mmdb PUBLIC FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR} FILES ${declarations})
endif()
