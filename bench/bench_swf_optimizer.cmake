pellar_add_benchmark(bench_swf_optimizer SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_swf_optimizer.cpp LIBS FlashSrv)
