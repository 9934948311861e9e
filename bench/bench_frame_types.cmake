# Peer: the same classification read from the curves' key lists directly.
if(TARGET Timeline)
  pellar_add_benchmark(bench_frame_types SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_frame_types.cpp
                       LIBS Timeline ScenePlanningObjectLib)
endif()
