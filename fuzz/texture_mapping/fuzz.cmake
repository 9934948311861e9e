pellar_add_fuzz_target(texture_mapping SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_texture_mapping.cpp LIBS DrawToolLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
