pellar_add_fuzz_target(utf8 SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_utf8.cpp LIBS Utilities
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
