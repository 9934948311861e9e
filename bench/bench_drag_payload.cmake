pellar_add_benchmark(bench_drag_payload SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_drag_payload.cpp
  LIBS DragDropLib Qt6::Core)
