pellar_add_benchmark(bench_swatch SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_swatch.cpp LIBS ColorManagerLib Qt6::Gui)
# The pixel-by-pixel drawing the swatches are checked against.
target_include_directories(bench_swatch PRIVATE ${PROJECT_SOURCE_DIR}/lib/ColorManagerLib/tests)
