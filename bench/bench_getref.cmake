pellar_add_benchmark(bench_getref SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_getref.cpp LIBS Utilities Qt6::Core)
