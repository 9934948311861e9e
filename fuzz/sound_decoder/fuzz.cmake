pellar_add_fuzz_target(sound_decoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_sound_decoder.cpp LIBS MultimediaExLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
