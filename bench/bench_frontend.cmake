# Peer: the same mel cepstrum computed with FFTW's real transform.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PELLAR_FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
pellar_add_benchmark(bench_frontend SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_frontend.cpp
  LIBS MultimediaExLib PkgConfig::PELLAR_FFTW3F)
