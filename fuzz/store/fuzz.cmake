pellar_add_fuzz_target(store SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_store.cpp LIBS DatabaseLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
