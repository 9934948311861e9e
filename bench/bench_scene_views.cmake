# Peer: QGraphicsScene (Qt Widgets, in qt6-base-dev).
find_package(Qt6 QUIET COMPONENTS Widgets)
if(Qt6Widgets_FOUND)
  pellar_add_benchmark(bench_scene_views SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_scene_views.cpp
                       LIBS ScenePlanningTools CanvasQt Qt6::Widgets
                       SMOKE_ARGS --benchmark_filter=levels:10)
  target_include_directories(bench_scene_views PRIVATE ${PROJECT_SOURCE_DIR}/lib/AnimationSetObjectLib/tests)
else()
  message(STATUS "bench_scene_views skipped: it needs Qt6 Widgets (qt6-base-dev)")
endif()
