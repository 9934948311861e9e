pellar_add_fuzz_target(paint SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_paint.cpp
  LIBS GraphicLib CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
if(TARGET fuzz_paint AND NOT PELLAR_FUZZ)
  # A hang is a failure, not a slow test.
  set_tests_properties(fuzz_paint_corpus PROPERTIES TIMEOUT 60)
endif()
