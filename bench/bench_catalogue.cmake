pellar_add_benchmark(bench_catalogue SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_catalogue.cpp
  LIBS TemplateBrowserLib Qt6::Core)
