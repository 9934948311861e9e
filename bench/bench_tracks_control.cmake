# Peer: a QGraphicsView over a QGraphicsScene holding the same bars as rectangle items.
if(TARGET Timeline)
  pellar_add_benchmark(bench_tracks_control SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_tracks_control.cpp
                       LIBS Timeline Qt6::Widgets)
endif()
