include(GoogleTest)

# Every test fails after this many seconds, so a hang costs minutes, not the
# whole CI run.
set(PELLAR_TEST_TIMEOUT 300 CACHE STRING "Time limit of each test in seconds")

# In the checked builds LeakSanitizer ignores the leaks that system libraries
# make and we cannot free (testsupport/lsan.supp). The file goes in front of
# the caller's LSAN_OPTIONS, so the caller's options still hold (a
# suppressions file of the caller's own replaces this one).
set(PELLAR_LSAN_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/../testsupport/lsan.supp)
cmake_path(NORMAL_PATH PELLAR_LSAN_SUPPRESSIONS)
set(PELLAR_TEST_ENVIRONMENT_MODIFICATION
  "LSAN_OPTIONS=string_prepend:suppressions=${PELLAR_LSAN_SUPPRESSIONS}:")

# pellar_test_environment(<tests>...): tests registered with add_test get the
# same LeakSanitizer suppressions as the test programs.
function(pellar_test_environment)
  set_tests_properties(${ARGN} PROPERTIES ENVIRONMENT_MODIFICATION "${PELLAR_TEST_ENVIRONMENT_MODIFICATION}")
endfunction()

# pellar_add_tests(<library> <sources>...): the test program <library>_tests,
# linked with the library and the project's test main. Each suite of tests
# runs in a process of its own with HOME and the XDG folders inside a private
# temporary folder (see testsupport/), registered as the test
# <library>.<Suite>.
function(pellar_add_tests lib)
  pellar_add_test_program(${lib} ${lib}_tests "" ${ARGN})
endfunction()

# pellar_add_isolated_tests(<library> <sources>...): as pellar_add_tests, for
# tests that each need a process of their own (each builds the one
# application object): every single test is a CTest test and a process.
# Suites named in the program's PELLAR_SHARED_SUITES property (tests that
# build no application object) run as one test and process each all the
# same: starting and leak-checking a process is most of such a test's time.
function(pellar_add_isolated_tests lib)
  pellar_add_test_program(${lib} ${lib}_tests "" ${ARGN})
  set_property(TARGET ${lib}_tests PROPERTY PELLAR_EACH_TEST TRUE)
endfunction()

# pellar_add_serial_tests(<library> <name> <sources>...): as above, as the
# program <library>_<name>, whose tests run while no other test runs: tests
# on a real-time device that a loaded machine would starve.
function(pellar_add_serial_tests lib name)
  pellar_add_test_program(${lib} ${lib}_${name} "RUN_SERIAL;TRUE" ${ARGN})
endfunction()

# pellar_optimise_test_sources(<sources>...): test sources of the current
# folder whose own code is most of their run time (reference models checked
# pixel by pixel against millions of results) are compiled at the libraries'
# optimisation in the checked builds, with every check still on: unoptimised,
# their helper templates alone cost a minute of the run. They compile alone,
# without the test programs' unoptimised precompiled header.
function(pellar_optimise_test_sources)
  if(NOT PELLAR_TEST_COMPILE_OPTIONS)
    return()
  endif()
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE files)
  set_source_files_properties(${files} PROPERTIES COMPILE_OPTIONS -O1 SKIP_PRECOMPILE_HEADERS ON
    SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

function(pellar_add_test_program lib target extra_properties)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE ${lib} pellar_test_main pellar_options)
  target_compile_options(${target} PRIVATE ${PELLAR_TEST_COMPILE_OPTIONS})
  pellar_use_test_pch(${target})
  # One test per suite, found when ctest starts (cmake/PellarSuites.cmake).
  set(properties "")
  foreach(p IN LISTS extra_properties)
    string(APPEND properties " [==[${p}]==]")
  endforeach()
  string(APPEND properties " TIMEOUT ${PELLAR_TEST_TIMEOUT}"
    " ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen]==]"
    " ENVIRONMENT_MODIFICATION [==[${PELLAR_TEST_ENVIRONMENT_MODIFICATION}]==]")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(PELLAR_SUITES_EXE [==[$<TARGET_FILE:${target}>]==])
set(PELLAR_SUITES_PREFIX [==[${lib}.]==])
set(PELLAR_SUITES_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake]==])
set(PELLAR_SUITES_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(PELLAR_SUITES_PROPERTIES [===[${properties}]===])
set(PELLAR_SUITES_EACH_TEST $<BOOL:$<TARGET_PROPERTY:${target},PELLAR_EACH_TEST>>)
set(PELLAR_SUITES_SHARED [==[$<TARGET_PROPERTY:${target},PELLAR_SHARED_SUITES>]==])
set(PELLAR_SUITES_SETTINGS [==[${include_file}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/PellarSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# pellar_add_fuzz_target(<name> SOURCES <files> LIBS <libs> [CORPUS <dir>]):
# the fuzz target fuzz_<name>. With g++ it builds as a program that replays
# every file of its seed corpus and is registered as the test
# fuzz_<name>_corpus, so a crash once found stays fixed. With PELLAR_FUZZ and
# clang it builds as a libFuzzer binary (see scripts/fuzz.sh).
function(pellar_add_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_CORPUS)
    set(F_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/corpus)
  endif()
  set(target fuzz_${name})
  add_executable(${target} ${F_SOURCES})
  target_link_libraries(${target} PRIVATE ${F_LIBS} pellar_options)
  pellar_use_common_pch(${target})
  if(PELLAR_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    target_link_libraries(${target} PRIVATE pellar_fuzz_replay)
    add_test(NAME ${target}_corpus COMMAND ${target} ${F_CORPUS})
    set_tests_properties(${target}_corpus PROPERTIES TIMEOUT ${PELLAR_TEST_TIMEOUT})
    pellar_test_environment(${target}_corpus)
  endif()
endfunction()

# pellar_add_benchmark(<name> SOURCES <files> LIBS <libs> [SMOKE_ARGS <args>]):
# a Google Benchmark program, also registered as a brief test (label "bench")
# so it never rots. SMOKE_ARGS are added to that brief run only (a filter that
# leaves out a workload whose one run alone takes many seconds).
function(pellar_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS;SMOKE_ARGS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark pellar_options)
  pellar_use_common_pch(${name})
  if(PELLAR_BUILD_TESTS)
    add_test(NAME ${name}_smoke COMMAND ${name} --benchmark_min_time=0.001 ${B_SMOKE_ARGS})
    # A benchmark whose output check fails reports an error but exits 0.
    # Sanitized, the set-up of the largest workloads alone takes minutes.
    math(EXPR timeout "2 * ${PELLAR_TEST_TIMEOUT}")
    set_tests_properties(${name}_smoke PROPERTIES LABELS bench TIMEOUT ${timeout}
      FAIL_REGULAR_EXPRESSION "ERROR OCCURRED" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    pellar_test_environment(${name}_smoke)
    # The brief run takes the benchmark's smaller workloads (bench/BenchSmoke.h).
    set_property(TEST ${name}_smoke APPEND PROPERTY ENVIRONMENT_MODIFICATION "PELLAR_BENCH_SMOKE=set:1")
  endif()
endfunction()
