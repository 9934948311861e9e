pellar_add_benchmark(bench_flatten SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_flatten.cpp LIBS GraphicLib Qt6::Gui)
