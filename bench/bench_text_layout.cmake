pellar_add_benchmark(bench_text_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_text_layout.cpp LIBS GraphicLib FontLib Canvas Qt6::Gui)
