pellar_add_fuzz_target(drawing_record SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_drawing_record.cpp LIBS GraphicLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
