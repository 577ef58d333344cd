# The package a host finds with find_package(QorReport): the exported
# targets, their configuration and version, under lib/cmake/QorReport/.
include(CMakePackageConfigHelpers)

set(QOR_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/QorReport)

install(EXPORT QorReportTargets
  NAMESPACE QorReport::
  DESTINATION ${QOR_INSTALL_CMAKEDIR})

list(JOIN QOR_QT_COMPONENTS " " QOR_QT_COMPONENTS_ARGS)
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/QorReportConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QorReportConfig.cmake
  INSTALL_DESTINATION ${QOR_INSTALL_CMAKEDIR})

write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/QorReportConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)

install(FILES
  ${PROJECT_BINARY_DIR}/QorReportConfig.cmake
  ${PROJECT_BINARY_DIR}/QorReportConfigVersion.cmake
  DESTINATION ${QOR_INSTALL_CMAKEDIR})
