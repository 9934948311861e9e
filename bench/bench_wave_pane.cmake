# Peer: QPainter::drawLines of the same min/max columns.
if(TARGET SoundEditor)
  pellar_add_benchmark(bench_wave_pane SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_wave_pane.cpp
                       LIBS SoundEditor Qt6::Widgets)
endif()
