pellar_add_benchmark(bench_undo SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_undo.cpp LIBS Utilities Qt6::Core)
