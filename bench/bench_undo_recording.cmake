pellar_add_benchmark(bench_undo_recording SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_undo_recording.cpp
  LIBS DrawToolLib Qt6::Core)
