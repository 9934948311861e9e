# Peer: QPainter drawing cached pixmaps scaled (qt6-base-dev).
find_package(Qt6 QUIET COMPONENTS Widgets)
if(Qt6Widgets_FOUND)
  pellar_add_benchmark(bench_refresh_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_refresh_list.cpp
                       LIBS DopeSheet Qt6::Widgets)
else()
  message(STATUS "bench_refresh_list skipped: it needs Qt6 Widgets (qt6-base-dev)")
endif()
