pellar_add_fuzz_target(constrained_delaunay
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_constrained_delaunay.cpp
  LIBS GraphicLib CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
if(TARGET fuzz_constrained_delaunay)
  target_include_directories(fuzz_constrained_delaunay PRIVATE ${PROJECT_SOURCE_DIR}/lib/GraphicLib/tests)
  if(NOT PELLAR_FUZZ)
    # A hang is a failure, not a slow test.
    set_tests_properties(fuzz_constrained_delaunay_corpus PROPERTIES TIMEOUT 60)
  endif()
endif()
