pellar_add_fuzz_target(open_project SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_open_project.cpp LIBS PellarApp
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
