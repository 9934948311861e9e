pkg_check_modules(BENCH_SWF_AVFORMAT REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
pellar_add_benchmark(bench_swf SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_swf.cpp
  LIBS SwfModel PkgConfig::BENCH_SWF_AVFORMAT)
