# Peer: cairo's PDF surface (libcairo2-dev) composing the same frame images.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(BENCH_STRIP_CAIRO QUIET IMPORTED_TARGET cairo)
endif()
if(BENCH_STRIP_CAIRO_FOUND)
  pellar_add_benchmark(bench_strip_export SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_strip_export.cpp
    LIBS Export AnimationSetObjectLib PkgConfig::BENCH_STRIP_CAIRO Qt6::Gui
    SMOKE_ARGS --benchmark_filter=layout:1)
else()
  message(STATUS "bench_strip_export skipped: it needs cairo (libcairo2-dev)")
endif()
