# Peers: the toolkit's smooth QImage::scaled and libswscale's area filter.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PELLAR_SWSCALE REQUIRED IMPORTED_TARGET libswscale libavutil)
pellar_add_benchmark(bench_resize SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_resize.cpp
  LIBS BitmapLib Qt6::Gui PkgConfig::PELLAR_SWSCALE)
