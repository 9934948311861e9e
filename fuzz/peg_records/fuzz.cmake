pellar_add_fuzz_target(peg_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_peg_records.cpp LIBS AnimationSetObjectLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
