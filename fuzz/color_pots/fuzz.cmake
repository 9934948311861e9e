pellar_add_fuzz_target(color_pots SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_color_pots.cpp
  LIBS ColorPanels CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
