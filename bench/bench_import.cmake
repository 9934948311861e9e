pellar_add_benchmark(bench_import SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_import.cpp LIBS BitmapLib Qt6::Gui)
