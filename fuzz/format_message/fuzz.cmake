pellar_add_fuzz_target(format_message SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_format_message.cpp LIBS Utilities
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
