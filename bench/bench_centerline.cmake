# Centre-line extraction: the whole command against its triangulation step,
# to show the triangulation's share of the time.
pellar_add_benchmark(bench_centerline SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_centerline.cpp LIBS GraphicLib)
