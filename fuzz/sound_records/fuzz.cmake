pellar_add_fuzz_target(sound_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_sound_records.cpp
  LIBS AnimationSetObjectLib CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
