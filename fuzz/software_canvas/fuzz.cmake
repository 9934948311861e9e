pellar_add_fuzz_target(software_canvas SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_software_canvas.cpp LIBS Canvas
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
