pellar_add_benchmark(bench_swap SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_swap.cpp LIBS BitmapLib)
