# A static library for the Windows tree cross-built from Debian's source package by scripts/deps
# (cached, so a warm configure builds nothing), or on the host Debian's own build of it:
#   tovix_debian_library(TARGET PACKAGE LIBRARY HEADER KIND [ARGS...])
# makes the imported target TARGET for lib<LIBRARY>.a (Windows) or lib<LIBRARY> found on the host
# system with HEADER beside it; KIND and ARGS are those of scripts/deps.
include(${CMAKE_CURRENT_LIST_DIR}/Licenses.cmake)

# Its licence goes beside the program (bin/licenses/).
function(tovix_debian_library target package library header kind)
  if(TARGET ${target})
    return()
  endif()
  if(TOVIX_WIN)
    execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/deps ${package} ${kind} ${ARGN}
                    OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
    if(rc OR NOT EXISTS "${prefix}/lib/lib${library}.a")
      message(FATAL_ERROR "scripts/deps ${package} failed (${rc})")
    endif()
    tovix_debian_license(${package})
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${prefix}/lib/lib${library}.a"
                          INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include")
  else()
    find_library(${target}_LIB ${library} REQUIRED)
    find_path(${target}_INCLUDE ${header} REQUIRED)
    add_library(${target} UNKNOWN IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${${target}_LIB}"
                          INTERFACE_INCLUDE_DIRECTORIES "${${target}_INCLUDE}")
  endif()
endfunction()
