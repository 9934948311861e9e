# Peer: a QStandardItemModel filled with the same rows and exposure spans.
if(TARGET Timeline)
  pellar_add_benchmark(bench_layer_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_layer_list.cpp
                       LIBS Timeline Qt6::Widgets Qt6::Gui)
endif()
