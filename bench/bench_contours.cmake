# Peer: CGAL's planar arrangement (Debian libcgal-dev, header-only).
find_package(CGAL QUIET)
if(CGAL_FOUND)
  pellar_add_benchmark(bench_contours SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_contours.cpp LIBS GraphicLib CGAL::CGAL)
else()
  message(STATUS "bench_contours skipped: it needs CGAL (libcgal-dev)")
endif()
