pellar_add_fuzz_target(project SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_project.cpp LIBS AnimationSetObjectLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
