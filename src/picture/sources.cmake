# The portable sources of the picture subsystem, shared by the library and the fuzz targets.
set(TOVIX_PICTURE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/pelratio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bmpwrite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/builtinloaders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bytestream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pathname.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pictext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toxbmp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toxfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toxprogres.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toxq0.cpp)
