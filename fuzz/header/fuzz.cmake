pellar_add_fuzz_target(header SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_header.cpp LIBS DatabaseLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
