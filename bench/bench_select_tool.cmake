# Peer: QGraphicsScene::items() over QGraphicsPathItems (Qt Widgets) for the
# rubber band; QDataStream (Qt Core) for the clipboard record.
find_package(Qt6 QUIET COMPONENTS Widgets)
if(Qt6Widgets_FOUND)
  pellar_add_benchmark(bench_select_tool SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_select_tool.cpp
                       LIBS DrawToolLib Qt6::Widgets)
else()
  message(STATUS "bench_select_tool skipped: it needs Qt6 Widgets (qt6-base-dev)")
endif()
