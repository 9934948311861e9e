# Peers: CGAL (Debian libcgal-dev, header-only) and lib2geom (lib2geom-dev).
find_package(CGAL QUIET)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(LIB2GEOM QUIET IMPORTED_TARGET 2geom)
endif()
if(CGAL_FOUND AND LIB2GEOM_FOUND)
  pellar_add_benchmark(bench_crossings SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_crossings.cpp
                       LIBS GraphicLib CGAL::CGAL PkgConfig::LIB2GEOM)
else()
  message(STATUS "bench_crossings skipped: it needs CGAL (libcgal-dev) and lib2geom (lib2geom-dev)")
endif()
