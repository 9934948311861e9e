pellar_add_fuzz_target(soft_shaders SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_soft_shaders.cpp LIBS SoftRender
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
