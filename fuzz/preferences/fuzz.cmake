pellar_add_fuzz_target(preferences SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_preferences.cpp LIBS PrefsCore
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
