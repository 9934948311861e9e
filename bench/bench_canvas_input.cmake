# Peer: a plain QWidget that appends the same pen samples (the floor of
# taking tablet events at all).
find_package(Qt6 QUIET COMPONENTS Test)
if(TARGET AppViews AND Qt6Test_FOUND)
  pellar_add_benchmark(bench_canvas_input SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_canvas_input.cpp
                       LIBS AppViews Qt6::Test)
endif()
