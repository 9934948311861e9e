# Peers: QTableView with a model and a delegate, and QPainter (qt6-base-dev).
find_package(Qt6 QUIET COMPONENTS Widgets)
if(Qt6Widgets_FOUND)
  pellar_add_benchmark(bench_exposure_grid SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_exposure_grid.cpp
                       LIBS DopeSheet Qt6::Widgets)
else()
  message(STATUS "bench_exposure_grid skipped: it needs Qt6 Widgets (qt6-base-dev)")
endif()
