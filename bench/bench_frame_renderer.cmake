# Peers: QPainter in the same binary; FFmpeg's qtrle and libx264 encoders for
# the encoder's share of a movie export.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PELLAR_BENCH_AV QUIET IMPORTED_TARGET libavcodec libavutil libswscale)
endif()
if(PELLAR_BENCH_AV_FOUND)
  pellar_add_benchmark(bench_frame_renderer SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_frame_renderer.cpp
                       LIBS Export Qt6::Gui PkgConfig::PELLAR_BENCH_AV
                       SMOKE_ARGS --benchmark_filter=/640/)
else()
  message(STATUS "bench_frame_renderer skipped: it needs libavcodec, libavutil and libswscale")
endif()
