pellar_add_fuzz_target(unzip SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_unzip.cpp LIBS PortLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
