pellar_add_benchmark(bench_canvas_backends SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_canvas_backends.cpp
  LIBS CanvasQt)
