pellar_add_fuzz_target(curves SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_curves.cpp LIBS ScenePlanningObjectLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
