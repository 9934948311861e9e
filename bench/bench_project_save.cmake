find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_LIBZIP REQUIRED IMPORTED_TARGET libzip)
pellar_add_benchmark(bench_project_save SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_project_save.cpp
  LIBS PellarApp PkgConfig::BENCH_LIBZIP Qt6::Gui)
