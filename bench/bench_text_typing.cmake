pellar_add_benchmark(bench_text_typing SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_text_typing.cpp LIBS DrawToolLib FontLib Qt6::Gui)
if(PELLAR_BUILD_TESTS)
  # Qt's font database keeps fontconfig's caches to the end.
  set_tests_properties(bench_text_typing_smoke PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_peers.supp")
endif()
