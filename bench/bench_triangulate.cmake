# Peers: the GLU tessellator (libglu1-mesa-dev) and CGAL's constrained
# Delaunay triangulation (libcgal-dev, header-only).
find_package(CGAL QUIET)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(BENCH_GLU QUIET IMPORTED_TARGET glu)
endif()
if(CGAL_FOUND AND BENCH_GLU_FOUND)
  pellar_add_benchmark(bench_triangulate SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_triangulate.cpp
                       LIBS GraphicLib CGAL::CGAL PkgConfig::BENCH_GLU)
  # The tests' area oracle feeds the rings the same way.
  target_include_directories(bench_triangulate PRIVATE ${PROJECT_SOURCE_DIR}/lib/GraphicLib/tests)
else()
  message(STATUS "bench_triangulate skipped: it needs CGAL (libcgal-dev) and GLU (libglu1-mesa-dev)")
endif()
