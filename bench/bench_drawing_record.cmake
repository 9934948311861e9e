pellar_add_benchmark(bench_drawing_record SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_drawing_record.cpp
  LIBS GraphicLib Qt6::Core)
