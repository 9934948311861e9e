# Build-time settings (see BUILDING.md for what the time of a
# clean build goes to).
#
# Precompiled headers: GoogleTest and the common standard headers for the
# test programs, built once and shared by all of them. Test sources are
# compiled unoptimised in the checked builds, where parsing these headers is
# about a third of their time; adding Qt to that header made the small test
# sources slower with clang as with g++. With clang, the libraries, the
# program, the benchmarks and the fuzz targets share a second one of the
# standard headers and the common Qt classes (pellar_add_common_pch below).
option(PELLAR_PRECOMPILED_HEADERS "Precompile the common standard, Qt and GoogleTest headers" ON)

# Unity builds: each target's sources are compiled in batches of 16, one
# translation unit per batch. Most of the time of a source goes to parsing
# the headers it includes (at -O1 with the checks, four fifths of it), which
# a batch parses once: a target builds in about half the time. On by
# default in the checked builds, which CI builds from scratch; the normal
# build keeps one source per unit, so an edit recompiles only that source.
# Sources whose file-local names clash with another source of their target
# are listed in cmake/PellarUnitySkip.cmake and compiled alone
# (scripts/unity-clashes.py finds them).
if(PELLAR_SANITIZE OR PELLAR_SANITIZE_THREAD)
  set(pellar_unity_default ON)
else()
  set(pellar_unity_default OFF)
endif()
option(PELLAR_UNITY_BUILD "Compile each target's sources in batches" ${pellar_unity_default})
if(PELLAR_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
endif()

# ccache caches sources compiled with a precompiled header only when told to
# overlook the header's own time stamps and macros. Its depend mode takes the
# list of headers from the compiler's own dependency file (-MD, which ninja
# asks for anyway) instead of running the preprocessor a second time: on a
# miss, as for every source of a clean build with an empty cache, that run
# added about a twentieth to the time of a source.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(pellar_ccache_env CCACHE_DEPEND=1)
  if(PELLAR_PRECOMPILED_HEADERS)
    list(APPEND pellar_ccache_env "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime")
  endif()
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${pellar_ccache_env} ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# pellar_add_test_pch(): the target that owns the shared precompiled header
# of the test programs. Its compile flags are the test programs' own: g++
# refuses a precompiled header built with other options or macros, and then
# quietly parses the headers (-Winvalid-pch says so).
function(pellar_add_test_pch)
  if(NOT PELLAR_PRECOMPILED_HEADERS)
    return()
  endif()
  # A program, as the test programs are, linked with Qt as they are: both
  # decide the code model (-fPIE) the header is compiled for.
  add_executable(pellar_test_pch ${PROJECT_SOURCE_DIR}/cmake/pch/PellarTestPch.cpp)
  target_link_libraries(pellar_test_pch PRIVATE GTest::gtest Qt6::Core pellar_options)
  target_compile_options(pellar_test_pch PRIVATE ${PELLAR_TEST_COMPILE_OPTIONS})
  target_precompile_headers(pellar_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/PellarTestPch.h)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang stamps the header's time into it, which ccache cannot cache.
    target_compile_options(pellar_test_pch PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    # The Qt classes of the header (clang only): clang takes it in test
    # programs that link fewer Qt modules, whose macros it then lacks. The
    # test module's headers only: linking it defines the folder of the
    # program as a macro, which must not differ between header and user.
    find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets Test)
    target_link_libraries(pellar_test_pch PRIVATE Qt6::Widgets)
    target_include_directories(pellar_test_pch SYSTEM PRIVATE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
  endif()
endfunction()

# pellar_add_common_pch(): the target that owns the precompiled header of
# the libraries, the program, the benchmarks and the fuzz targets
# (cmake/pch/PellarPch.h): the standard headers and the common Qt classes,
# which were most of the parsing of every library source and one-source
# program. clang only: it accepts the header in a target with more or fewer
# macro definitions (each library's export macro, the Qt modules it links),
# where g++ would quietly refuse it. It must match the users' optimisation
# level and checks, so the test programs (unoptimised in the checked builds)
# keep their own.
function(pellar_add_common_pch)
  if(NOT PELLAR_PRECOMPILED_HEADERS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR PELLAR_FUZZ)
    return()
  endif()
  find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets)
  add_library(pellar_common_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/PellarPch.cpp)
  target_link_libraries(pellar_common_pch PRIVATE Qt6::Widgets pellar_options)
  target_precompile_headers(pellar_common_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/PellarPch.h)
  target_compile_options(pellar_common_pch PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
endfunction()

# pellar_use_common_pch(<target>): <target> compiles with the shared
# precompiled header of the libraries, when there is one.
function(pellar_use_common_pch target)
  if(TARGET pellar_common_pch)
    target_precompile_headers(${target} REUSE_FROM pellar_common_pch)
  endif()
endfunction()

# pellar_use_test_pch(<target>): <target> compiles with the shared
# precompiled header.
function(pellar_use_test_pch target)
  if(TARGET pellar_test_pch)
    target_precompile_headers(${target} REUSE_FROM pellar_test_pch)
    target_compile_options(${target} PRIVATE -Winvalid-pch)
  endif()
endfunction()

# LLVM's linker (Debian package lld) links the test programs and shared
# libraries several times faster than the system's default one; used whenever
# it is installed (both compilers accept it).
option(PELLAR_USE_LLD "Link with LLVM's lld when it is installed" ON)
if(PELLAR_USE_LLD)
  find_program(PELLAR_LLD ld.lld)
  if(PELLAR_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# pellar_unity_skip(<dir> <sources>...): the sources (relative to <dir>) of
# the target declared in <dir> are compiled one per unit in a unity build.
function(pellar_unity_skip dir)
  set(dir ${PROJECT_SOURCE_DIR}/${dir})
  if(NOT PELLAR_UNITY_BUILD OR NOT EXISTS ${dir}/CMakeLists.txt OR (dir MATCHES "/tests$" AND NOT PELLAR_BUILD_TESTS))
    return()
  endif()
  list(TRANSFORM ARGN PREPEND ${dir}/ OUTPUT_VARIABLE files)
  set_source_files_properties(${files} DIRECTORY ${dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
