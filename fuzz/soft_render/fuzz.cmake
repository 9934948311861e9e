pellar_add_fuzz_target(soft_render SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_soft_render.cpp LIBS SoftRender
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
