pellar_add_benchmark(bench_zip SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_zip.cpp LIBS PortLib)
