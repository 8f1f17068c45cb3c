# tovix_deps(<var> NAME KIND [ARGUMENT...]) sets <var> to the install folder (include/, lib/) of
# Debian's source package NAME cross-built for mingw-w64 by scripts/deps (KIND: cmake, autotools
# or make): built on the first configure of a machine, taken from its cache after that.
function(tovix_deps var name kind)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/deps ${name} ${kind} ${ARGN}
    OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT IS_DIRECTORY "${prefix}")
    message(FATAL_ERROR "scripts/deps ${name} ${kind} failed (${rc})")
  endif()
  set(${var} ${prefix} PARENT_SCOPE)
endfunction()
