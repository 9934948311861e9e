pellar_add_benchmark(bench_cell_commands SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_cell_commands.cpp
  LIBS DopeSheetCmd Qt6::Core SMOKE_ARGS --benchmark_filter=RemoveUndoRedo)
