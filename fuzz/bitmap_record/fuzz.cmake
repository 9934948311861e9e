pellar_add_fuzz_target(bitmap_record SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_bitmap_record.cpp LIBS BitmapLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
