pellar_add_fuzz_target(peg_drop SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_peg_drop.cpp LIBS AnimationSetObjectLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
