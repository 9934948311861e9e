# Peer: QTableView over a QStandardItemModel (qt6-base-dev).
find_package(Qt6 QUIET COMPONENTS Widgets)
if(Qt6Widgets_FOUND)
  pellar_add_benchmark(bench_dope_sheet_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_dope_sheet_window.cpp
                       LIBS DopeSheet Qt6::Widgets)
else()
  message(STATUS "bench_dope_sheet_window skipped: it needs Qt6 Widgets (qt6-base-dev)")
endif()
