pkg_check_modules(PELLAR_SOXR REQUIRED IMPORTED_TARGET soxr)
pellar_add_benchmark(bench_sound_decode SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_sound_decode.cpp
  LIBS MultimediaExLib PkgConfig::PELLAR_SOXR)
if(PELLAR_BUILD_TESTS)
  # The brief run decodes a few seconds instead of ten minutes.
  set_tests_properties(bench_sound_decode_smoke PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELLAR_BENCH_SOUND_SECONDS=3")
endif()
