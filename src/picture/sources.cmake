# The portable sources of the picture subsystem, shared by the library and the fuzz targets.
set(TOVIX_PICTURE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PelRatio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BmpWrite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BuiltinLoaders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bytestream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LeadByte.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PathName.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PictureText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TempFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TOXBmp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TOXFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TOXProgres.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TOXQ0.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UndoNOP.cpp)
