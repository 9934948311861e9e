# Peer: CGAL's planar arrangement (Debian libcgal-dev, header-only).
find_package(CGAL QUIET)
if(CGAL_FOUND)
  pellar_add_benchmark(bench_split SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_split.cpp LIBS GraphicLib CGAL::CGAL)
else()
  message(STATUS "bench_split skipped: it needs CGAL (libcgal-dev)")
endif()
