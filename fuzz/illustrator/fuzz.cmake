pellar_add_fuzz_target(illustrator SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_illustrator.cpp LIBS Import
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
