pellar_add_fuzz_target(drawing_drop SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_drawing_drop.cpp LIBS AnimationSetObjectLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
