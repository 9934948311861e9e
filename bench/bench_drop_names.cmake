# No peer: no library offers drawing levels to drop into.
pellar_add_benchmark(bench_drop_names SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_drop_names.cpp
                     LIBS AnimationSetObjectLib Qt6::Core
                     SMOKE_ARGS --benchmark_filter=/1000)
