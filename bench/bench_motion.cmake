pellar_add_benchmark(bench_motion SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_motion.cpp LIBS ScenePlanningObjectLib)
