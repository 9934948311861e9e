pellar_add_benchmark(bench_soft_render SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_soft_render.cpp
  LIBS SoftRender Qt6::Gui SMOKE_ARGS --benchmark_filter=Frame/2)
# cairo is the second peer where its development files are present.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PELLAR_CAIRO QUIET IMPORTED_TARGET cairo)
endif()
if(PELLAR_CAIRO_FOUND)
  target_link_libraries(bench_soft_render PRIVATE PkgConfig::PELLAR_CAIRO)
  target_compile_definitions(bench_soft_render PRIVATE PELLAR_HAVE_CAIRO)
endif()
