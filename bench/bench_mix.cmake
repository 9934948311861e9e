pellar_add_benchmark(bench_mix SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_mix.cpp LIBS MultimediaExLib)
if(PELLAR_BUILD_TESTS)
  # The brief run mixes a few seconds instead of five minutes.
  set_tests_properties(bench_mix_smoke PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELLAR_BENCH_SOUND_SECONDS=3")
endif()
