# qor_module(NAME SOURCES... DEPENDS ...): one static library per source folder.
# Linking only to the modules above keeps the layering honest: a module that
# reaches below itself does not link.
#
# Each module is installed and exported as QorReport::<folder>, with the
# folder's headers under include/qorreport/<folder>/, so a host includes
# "document/cDocumento.h" the same way in the tree and from an installed copy.
include(GNUInstallDirs)

set(QOR_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/qorreport)

function(qor_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPENDS" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  add_library(${name} STATIC ${M_SOURCES})
  add_library(QorReport::${folder} ALIAS ${name})
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>
    $<INSTALL_INTERFACE:${QOR_INSTALL_INCLUDEDIR}>)
  # The headers need C++20; a host that asks for nothing still gets it.
  target_compile_features(${name} PUBLIC cxx_std_20)
  target_link_libraries(${name} PUBLIC ${M_DEPENDS})
  if(QOR_CONSUMER_LINK_OPTIONS)
    target_link_options(${name} INTERFACE $<INSTALL_INTERFACE:${QOR_CONSUMER_LINK_OPTIONS}>)
  endif()
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON EXPORT_NAME ${folder})
  install(TARGETS ${name} EXPORT QorReportTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  # The folder's own headers; subfolders hold private parts (runtime/recordset/).
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  install(FILES ${headers} DESTINATION ${QOR_INSTALL_INCLUDEDIR}/${folder})
endfunction()
