pellar_add_benchmark(bench_command_routing SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_command_routing.cpp
  LIBS UtilitiesGUI)
# The handlers of the chain are found by slot name: they carry meta-objects.
set_target_properties(bench_command_routing PROPERTIES AUTOMOC ON)
