pellar_add_fuzz_target(adpcm SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_adpcm.cpp LIBS FlashSrv
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
