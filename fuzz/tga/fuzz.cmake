pellar_add_fuzz_target(tga SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_tga.cpp LIBS BitmapLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
