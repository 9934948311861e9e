pellar_add_fuzz_target(spline_point SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_spline_point.cpp LIBS ScenePlanningTools
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
