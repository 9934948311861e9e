pellar_add_benchmark(bench_utf8 SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_utf8.cpp LIBS Utilities Qt6::Core)
