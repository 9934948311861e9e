pellar_add_fuzz_target(template_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_template_file.cpp LIBS TemplateBrowserLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
