pellar_add_benchmark(bench_journal SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_journal.cpp LIBS DatabaseLib PortLib Utilities)
