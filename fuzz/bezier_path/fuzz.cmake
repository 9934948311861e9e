pellar_add_fuzz_target(bezier_path SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_bezier_path.cpp LIBS GraphicLib DatabaseLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
if(TARGET fuzz_bezier_path AND NOT PELLAR_FUZZ)
  # A hang is a failure, not a slow test.
  set_tests_properties(fuzz_bezier_path_corpus PROPERTIES TIMEOUT 60)
endif()
