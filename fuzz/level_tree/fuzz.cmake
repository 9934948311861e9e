pellar_add_fuzz_target(level_tree SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_level_tree.cpp LIBS AnimationSetObjectLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
