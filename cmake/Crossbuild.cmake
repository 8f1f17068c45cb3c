# tovix_crossbuild(<var> NAME [CMAKE-ARGUMENT...]) sets <var> to the install folder (include/,
# lib/) of Debian's source package NAME cross-built for mingw-w64 by scripts/crossbuild: built on
# the first configure of a machine, taken from the cache after that.
function(tovix_crossbuild var name)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/crossbuild ${name} ${ARGN}
    OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT IS_DIRECTORY "${prefix}")
    message(FATAL_ERROR "scripts/crossbuild ${name} failed (${rc})")
  endif()
  set(${var} ${prefix} PARENT_SCOPE)
endfunction()
