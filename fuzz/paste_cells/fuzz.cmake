pellar_add_fuzz_target(paste_cells SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_paste_cells.cpp LIBS DopeSheetCmd
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
