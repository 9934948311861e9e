pellar_add_fuzz_target(definition_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_definition_files.cpp
  LIBS ResourceManagerGUI CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
