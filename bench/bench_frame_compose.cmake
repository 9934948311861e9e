# Peer: QGraphicsScene (Qt Widgets, in qt6-base-dev).
find_package(Qt6 QUIET COMPONENTS Widgets)
if(Qt6Widgets_FOUND)
  pellar_add_benchmark(bench_frame_compose SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_frame_compose.cpp
                       LIBS AnimationSetObjectLib Qt6::Widgets
                       SMOKE_ARGS --benchmark_filter=levels:10/)
  # The scene model's tests write level trees the same way.
  target_include_directories(bench_frame_compose PRIVATE ${PROJECT_SOURCE_DIR}/lib/AnimationSetObjectLib/tests)
else()
  message(STATUS "bench_frame_compose skipped: it needs Qt6 Widgets (qt6-base-dev)")
endif()
