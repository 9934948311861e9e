find_package(PkgConfig REQUIRED)
pkg_check_modules(PELLAR_SWSCALE REQUIRED IMPORTED_TARGET libswscale libavutil)
pellar_add_benchmark(bench_convert SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_convert.cpp
  LIBS BitmapLib Qt6::Gui PkgConfig::PELLAR_SWSCALE)
