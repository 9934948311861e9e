pellar_add_fuzz_target(export_layouts SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_export_layouts.cpp LIBS Export
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
