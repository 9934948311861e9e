# Peer: potrace (Debian libpotrace-dev).
find_path(POTRACE_INCLUDE_DIR potracelib.h)
find_library(POTRACE_LIBRARY potrace)
if(POTRACE_INCLUDE_DIR AND POTRACE_LIBRARY)
  pellar_add_benchmark(bench_trace SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_trace.cpp LIBS GraphicLib ${POTRACE_LIBRARY})
  target_include_directories(bench_trace PRIVATE ${POTRACE_INCLUDE_DIR})
else()
  message(STATUS "bench_trace skipped: it needs potrace (libpotrace-dev)")
endif()
