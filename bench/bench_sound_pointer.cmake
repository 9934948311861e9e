# Peer: the same pane repainted in full with QPainter on every move.
if(TARGET SoundEditor)
  pellar_add_benchmark(bench_sound_pointer SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_sound_pointer.cpp
                       LIBS SoundEditor Qt6::Widgets)
endif()
