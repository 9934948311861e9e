pellar_add_fuzz_target(wff SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_wff.cpp LIBS MultimediaExLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
