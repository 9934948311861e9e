pellar_add_benchmark(bench_project_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_project_list.cpp LIBS PellarApp)
