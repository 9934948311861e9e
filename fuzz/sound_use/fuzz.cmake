pellar_add_fuzz_target(sound_use SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_sound_use.cpp LIBS MultimediaExLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
