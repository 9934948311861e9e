pellar_add_benchmark(bench_software_canvas SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_software_canvas.cpp
  LIBS Canvas Qt6::Gui)
