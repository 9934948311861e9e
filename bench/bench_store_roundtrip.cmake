pellar_add_benchmark(bench_store_roundtrip SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_store_roundtrip.cpp
  LIBS DatabaseLib Qt6::Core)
