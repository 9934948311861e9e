pkg_check_modules(BENCH_ADPCM_AV REQUIRED IMPORTED_TARGET libavcodec libavutil)
pellar_add_benchmark(bench_adpcm SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_adpcm.cpp
  LIBS FlashSrv PkgConfig::BENCH_ADPCM_AV)
