# Peer: QGraphicsView (Qt Widgets, in qt6-base-dev).
find_package(Qt6 QUIET COMPONENTS Widgets)
if(TARGET AppViews AND Qt6Widgets_FOUND)
  pellar_add_benchmark(bench_editor_views SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_editor_views.cpp
                       LIBS AppViews Qt6::Widgets
                       SMOKE_ARGS --benchmark_filter=levels:10)
endif()
