# Tables, procedures and the cursor are declarations only: one header per object, named after
# it, in Db/Tbl, HistoryDB/Tbl, Db/Proc and Db/Cursor. Adding a header is all it takes: the
# build lists it in the catalogue (Db/RowModel/Catalogue.h) that `mmdb schema` and the tests
# walk.
set(declaration_dirs Db/Tbl HistoryDB/Tbl Db/Proc Db/Cursor)
set(declarations "")
foreach(dir IN LISTS declaration_dirs)
  file(GLOB found CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${dir}/*.h)
  list(SORT found)
  list(APPEND declarations ${found})
endforeach()

# The entries are made in units of a few dozen objects each: one unit for every object would be
# a single very large object file that no parallel build can split.
set(catalogue_chunk 24)
set(catalogue_parts "")
set(catalogue_declarations "")
set(catalogue_calls "")
list(LENGTH declarations declaration_count)
set(part 0)
set(index 0)
while(index LESS declaration_count)
  set(part_includes "")
  set(part_entries "")
  math(EXPR part_end "${index} + ${catalogue_chunk}")
  while(index LESS declaration_count AND index LESS part_end)
    list(GET declarations ${index} header)
    get_filename_component(object ${header} NAME_WE)
    string(APPEND part_includes "#include \"${header}\"\n")
    string(APPEND part_entries "    entries.push_back(entryFor<${object}_traits, ${object}>());\n")
    math(EXPR index "${index} + 1")
  endwhile()
  set(part_source ${PROJECT_BINARY_DIR}/generated/CataloguePart${part}.cpp)
  file(CONFIGURE OUTPUT ${part_source} @ONLY CONTENT [=[
// Made by the build from the declaration headers; not kept in the source tree.
#include <vector>

#include "Db/RowModel/Catalogue.h"

@part_includes@
namespace mmdb::rowmodel {

void cataloguePart@part@(std::vector<CatalogueEntry>& entries) {
@part_entries@}

}  // namespace mmdb::rowmodel
]=])
  list(APPEND catalogue_parts ${part_source})
  string(APPEND catalogue_declarations "void cataloguePart${part}(std::vector<CatalogueEntry>& entries);\n")
  string(APPEND catalogue_calls "        cataloguePart${part}(entries);\n")
  math(EXPR part "${part} + 1")
endwhile()

set(catalogue_source ${PROJECT_BINARY_DIR}/generated/Catalogue.cpp)
file(CONFIGURE OUTPUT ${catalogue_source} @ONLY CONTENT [=[
// Made by the build from the declaration headers; not kept in the source tree.
#include "Db/RowModel/Catalogue.h"

#include <vector>

namespace mmdb::rowmodel {

@catalogue_declarations@
std::span<const CatalogueEntry> catalogue() {
    static const std::vector<CatalogueEntry> entries = [] {
        std::vector<CatalogueEntry> entries;
@catalogue_calls@        return entries;
    }();
    return entries;
}

}  // namespace mmdb::rowmodel
]=])

target_sources(mmdb PRIVATE ${catalogue_source} ${catalogue_parts})
if(MMDB_SANITIZE)
  # The entries' code runs a few times per process (schema, checks); optimising it under the
  # sanitizers costs far more build time than it saves.
  set_source_files_properties(${catalogue_source} ${catalogue_parts} PROPERTIES COMPILE_OPTIONS -O0)
endif()
