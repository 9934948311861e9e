pellar_add_benchmark(bench_topology SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_topology.cpp LIBS GraphicLib)
