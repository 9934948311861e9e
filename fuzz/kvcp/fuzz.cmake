pellar_add_fuzz_target(kvcp SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_kvcp.cpp LIBS ColorManagerLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
