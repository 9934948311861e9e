# Peer: the same pane repainted in full with QPainter on every move.
find_package(Qt6 QUIET COMPONENTS Widgets Test)
if(TARGET SoundEditor AND Qt6Test_FOUND)
  pellar_add_benchmark(bench_sound_pointer SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_sound_pointer.cpp
                       LIBS SoundEditor Qt6::Widgets Qt6::Test)
endif()
