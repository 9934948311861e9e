pellar_add_benchmark(bench_getcolor SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_getcolor.cpp LIBS ColorManagerLib Qt6::Core)
