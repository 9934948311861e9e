pellar_add_fuzz_target(text_layer SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_text_layer.cpp LIBS GraphicLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
target_include_directories(fuzz_text_layer PRIVATE ${PROJECT_SOURCE_DIR}/lib/FontLib/tests)
