# The licences of the libraries built into the shipped binaries, copied into bin/licenses/ beside
# the program: tovix_license_files(NAME FILE...) copies each FILE as NAME.<file name>.txt (a
# Debian copyright file as NAME.copyright.txt) and copies it again whenever it changes.
function(tovix_license_files name)
  if(NOT TOVIX_WIN)
    return()
  endif()
  foreach(file ${ARGN})
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "licence of ${name} not found: ${file}")
    endif()
    get_filename_component(base "${file}" NAME)
    string(REGEX REPLACE "\\.(md|txt)$" "" base "${base}")
    configure_file("${file}" "${CMAKE_BINARY_DIR}/bin/licenses/${name}.${base}.txt" COPYONLY)
  endforeach()
endfunction()

# A library cross-built from Debian's source package PACKAGE: Debian's copyright file and the
# upstream licence files at the top of the source.
function(tovix_debian_license package)
  if(NOT TOVIX_WIN)
    return()
  endif()
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/debsrc ${package} OUTPUT_VARIABLE src
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "scripts/debsrc ${package} failed (${rc})")
  endif()
  file(GLOB upstream LIST_DIRECTORIES false "${src}/COPYING*" "${src}/LICENSE*" "${src}/PATENTS" "${src}/README.ijg")
  tovix_license_files(${package} "${src}/debian/copyright" ${upstream})
endfunction()
