pellar_add_fuzz_target(palette SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_palette.cpp LIBS ColorManagerLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
