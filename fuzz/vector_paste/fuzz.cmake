pellar_add_fuzz_target(vector_paste SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_vector_paste.cpp LIBS DrawToolLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
