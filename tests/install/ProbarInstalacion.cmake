# cmake -P script: install BUILD_DIR into TRABAJO/prefijo, check the tree,
# then configure, build and run the project in CONSUMIDOR against it.
cmake_minimum_required(VERSION 3.25)

function(correr descripcion)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${descripcion} failed (${rc}): ${ARGN}")
  endif()
endfunction()

# A fresh prefix every run, so files left by an older install cannot help.
set(prefijo ${TRABAJO}/prefijo)
set(obra ${TRABAJO}/consumidor)
file(REMOVE_RECURSE ${TRABAJO})
file(MAKE_DIRECTORY ${TRABAJO})

set(configuracion)
if(CONFIG)
  set(configuracion --config ${CONFIG})
endif()

correr("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefijo} ${configuracion})

foreach(archivo
    ${INCLUDEDIR}/runtime/Error.h
    ${INCLUDEDIR}/document/cDocumento.h
    ${INCLUDEDIR}/control/QorPrinterCOM.h
    ${INCLUDEDIR}/pdf/EscritorPdf.h
    ${LIBDIR}/libqor_runtime.a
    ${LIBDIR}/libqor_control.a
    ${LIBDIR}/libqor_pdf.a
    ${LIBDIR}/cmake/QorReport/QorReportConfig.cmake
    ${LIBDIR}/cmake/QorReport/QorReportConfigVersion.cmake)
  if(NOT EXISTS ${prefijo}/${archivo})
    message(FATAL_ERROR "not installed: ${archivo}")
  endif()
endforeach()
file(GLOB_RECURSE ajenos RELATIVE ${prefijo} ${prefijo}/${INCLUDEDIR}/*)
list(FILTER ajenos EXCLUDE REGEX "\\.h$")
if(ajenos)
  message(FATAL_ERROR "installed among the headers: ${ajenos}")
endif()

# Only the prefix: no package registry, so a stray build tree cannot stand in.
correr("configure consumer" ${CMAKE_COMMAND} -S ${CONSUMIDOR} -B ${obra}
  -G ${GENERADOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
  -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${CONFIG}
  -DCMAKE_PREFIX_PATH=${prefijo}
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)

file(STRINGS ${obra}/CMakeCache.txt encontrado REGEX "^QorReport_DIR:")
if(NOT encontrado STREQUAL "QorReport_DIR:PATH=${prefijo}/${LIBDIR}/cmake/QorReport")
  message(FATAL_ERROR "QorReport found elsewhere: ${encontrado}")
endif()

correr("build consumer" ${CMAKE_COMMAND} --build ${obra} ${configuracion})
# Qt wants a private runtime folder, or it warns on every start.
file(MAKE_DIRECTORY ${TRABAJO}/xdg)
file(CHMOD ${TRABAJO}/xdg DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{XDG_RUNTIME_DIR} ${TRABAJO}/xdg)
correr("run consumer" ${obra}/consumidor ${CONSUMIDOR} ${TRABAJO}/saludo.pdf)
