pellar_add_benchmark(bench_player SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_player.cpp LIBS MultimediaExLib)
target_include_directories(bench_player PRIVATE ${PROJECT_SOURCE_DIR}/lib/MultimediaExLib/tests)
if(PELLAR_BUILD_TESTS)
  # The brief run plays one second of short clips.
  set_tests_properties(bench_player_smoke PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELLAR_BENCH_SOUND_SECONDS=2;PELLAR_BENCH_PLAY_SECONDS=1")
endif()
