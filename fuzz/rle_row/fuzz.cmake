pellar_add_fuzz_target(rle_row SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_rle_row.cpp LIBS BitmapLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
