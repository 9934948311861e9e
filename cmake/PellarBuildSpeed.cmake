# Build-time settings (see the README's build section for what the time of a
# clean build goes to).
#
# Precompiled headers: the common standard headers and GoogleTest
# (cmake/pch/). Off by default: with g++ 12 a test source spends most of its
# time generating and instrumenting code, and loading a precompiled
# GoogleTest of 100 MB or more costs about what parsing it saved.
option(PELLAR_PRECOMPILED_HEADERS "Precompile the common standard headers and GoogleTest" OFF)

# ccache caches sources compiled with a precompiled header only when told to
# overlook the header's own time stamps and macros.
if(PELLAR_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
    "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime" ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# pellar_precompile_headers(<target> [TEST]): the shared precompiled header
# for <target> (with GoogleTest for TEST).
function(pellar_precompile_headers target)
  if(NOT PELLAR_PRECOMPILED_HEADERS)
    return()
  endif()
  if(ARGV1 STREQUAL "TEST")
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/PellarTestPch.h)
  else()
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/PellarPch.h)
  endif()
endfunction()
