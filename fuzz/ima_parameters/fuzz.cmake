pellar_add_fuzz_target(ima_parameters SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_ima_parameters.cpp LIBS ImageAcquisition
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
