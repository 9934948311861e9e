pellar_add_fuzz_target(catalog_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_catalog_file.cpp LIBS TemplateBrowserLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
