pellar_add_benchmark(bench_candelete SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_candelete.cpp LIBS PortLib)
