pellar_add_fuzz_target(level_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_level_records.cpp
  ${PROJECT_SOURCE_DIR}/lib/AnimationSetObjectLib/tests/AS_TestLevels.cpp LIBS AnimationSetObjectLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
target_include_directories(fuzz_level_records PRIVATE ${PROJECT_SOURCE_DIR}/lib/AnimationSetObjectLib/tests)
