pellar_add_fuzz_target(texture_mapping SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_texture_mapping.cpp LIBS DrawToolLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
target_include_directories(fuzz_texture_mapping PRIVATE ${PROJECT_SOURCE_DIR}/lib/DrawToolLib/tests)
