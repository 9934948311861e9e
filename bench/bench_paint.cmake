# Peer: GEOS (libgeos-dev, C API) noding and polygonising the same strokes.
find_package(GEOS QUIET)
if(GEOS_FOUND)
  pellar_add_benchmark(bench_paint SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_paint.cpp
                       LIBS GraphicLib GEOS::geos_c
                       # The 10k-stroke spiral takes seconds a run even unchecked.
                       SMOKE_ARGS --benchmark_filter=-shape:1/strokes:10000)
else()
  message(STATUS "bench_paint skipped: it needs GEOS (libgeos-dev)")
endif()
