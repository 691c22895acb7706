# `cmake --install`: the library, its public headers, a CMake package and a pkg-config file
# (the tool installs itself, tools/mmdb). `cmake --install --strip` leaves out the symbols.
include(CMakePackageConfigHelpers)
include(MmdbPublicHeaders)

install(TARGETS mmdb EXPORT mmdbTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
target_include_directories(mmdb PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/mmdb>)

install(EXPORT mmdbTargets NAMESPACE mmdb:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/mmdb)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/mmdbConfig.cmake.in
  ${PROJECT_BINARY_DIR}/mmdbConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/mmdb)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/mmdbConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/mmdbConfig.cmake ${PROJECT_BINARY_DIR}/mmdbConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/mmdb)

# The prefix as seen from the .pc file's own folder, so the file holds wherever it is installed.
file(RELATIVE_PATH pc_prefix_from_pcdir ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" pc_prefix_from_pcdir "${pc_prefix_from_pcdir}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/mmdb.pc.in ${PROJECT_BINARY_DIR}/mmdb.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/mmdb.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
