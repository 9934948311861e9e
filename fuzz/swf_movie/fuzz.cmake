pellar_add_fuzz_target(swf_movie SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_swf_movie.cpp LIBS SwfModel
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
