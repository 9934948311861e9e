# Peers: GEOS (libgeos-dev, C API) intersection and difference, and Qt's
# QPainterPath::intersected and subtracted, on the scissor's cut.
find_package(GEOS QUIET)
if(GEOS_FOUND)
  pellar_add_benchmark(bench_scissor SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_scissor.cpp
                       LIBS DrawToolLib GEOS::geos_c Qt6::Gui)
else()
  message(STATUS "bench_scissor skipped: it needs GEOS (libgeos-dev)")
endif()
