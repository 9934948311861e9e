pellar_add_fuzz_target(library_drop SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_library_drop.cpp LIBS DopeSheetCmd
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
