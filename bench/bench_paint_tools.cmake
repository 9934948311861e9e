# Peers: QGraphicsScene::items(point) over QGraphicsPathItems (Qt Widgets, in
# qt6-base-dev) for the press-to-pick, GEOS (libgeos-dev, C API) noding and
# polygonising the same strokes for the click-to-fill.
find_package(Qt6 QUIET COMPONENTS Widgets)
find_package(GEOS QUIET)
if(Qt6Widgets_FOUND AND GEOS_FOUND)
  pellar_add_benchmark(bench_paint_tools SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_paint_tools.cpp
                       LIBS DrawToolLib Qt6::Widgets GEOS::geos_c)
else()
  message(STATUS "bench_paint_tools skipped: it needs Qt6 Widgets and GEOS (qt6-base-dev, libgeos-dev)")
endif()
