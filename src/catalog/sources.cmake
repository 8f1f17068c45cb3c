# The portable sources of the catalog, shared by the library and the fuzz target.
set(TOVIX_CATALOG_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/catalogitem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CatalogFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CatalogScan.cpp)
