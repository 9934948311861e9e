pellar_add_benchmark(bench_layer_render SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_layer_render.cpp LIBS GraphicLib Canvas Qt6::Gui)
