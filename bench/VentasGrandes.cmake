# The demo database with more sales lines: demo.sql with its line count
# replaced, loaded with the sqlite3 shell.
#   cmake -DSQL=demo.sql -DFILAS=200000 -DSALIDA=ventas.db -DSQLITE3=sqlite3 -P VentasGrandes.cmake
file(READ "${SQL}" texto)
# The count is written twice: the generator's limit and the spread over the calendar.
string(REGEX MATCHALL "20000" veces "${texto}")
list(LENGTH veces cuenta)
if(NOT cuenta EQUAL 2)
  message(FATAL_ERROR "${SQL}: se esperaban 2 apariciones de 20000 y hay ${cuenta}")
endif()
string(REPLACE "20000" "${FILAS}" texto "${texto}")
file(WRITE "${SALIDA}.sql" "${texto}")
file(REMOVE "${SALIDA}" "${SALIDA}.tmp")
execute_process(COMMAND "${SQLITE3}" -bail "${SALIDA}.tmp" ".read '${SALIDA}.sql'" RESULT_VARIABLE r)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "sqlite3 no pudo cargar ${SALIDA}.sql")
endif()
file(REMOVE "${SALIDA}.sql")
file(RENAME "${SALIDA}.tmp" "${SALIDA}")
