pellar_add_fuzz_target(pen_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_pen_records.cpp LIBS GraphicLib DatabaseLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
