# Peer: the same boxes, lines and texts drawn with QPainter directly.
if(TARGET Timeline)
  pellar_add_benchmark(bench_timeline_paint SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_timeline_paint.cpp
                       LIBS Timeline Qt6::Widgets)
endif()
