# Peer: QGraphicsScene with a QGraphicsItemGroup of QGraphicsPathItems (Qt
# Widgets, in qt6-base-dev).
find_package(Qt6 QUIET COMPONENTS Widgets)
if(Qt6Widgets_FOUND)
  pellar_add_benchmark(bench_selection_drag SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_selection_drag.cpp
                       LIBS DrawToolLib Qt6::Widgets)
else()
  message(STATUS "bench_selection_drag skipped: it needs Qt6 Widgets (qt6-base-dev)")
endif()
