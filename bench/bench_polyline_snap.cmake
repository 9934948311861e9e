# Peer: QGraphicsScene::items() over QGraphicsPathItems (Qt Widgets, in
# qt6-base-dev).
find_package(Qt6 QUIET COMPONENTS Widgets)
if(Qt6Widgets_FOUND)
  pellar_add_benchmark(bench_polyline_snap SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_polyline_snap.cpp
                       LIBS DrawToolLib Qt6::Widgets)
else()
  message(STATUS "bench_polyline_snap skipped: it needs Qt6 Widgets (qt6-base-dev)")
endif()
