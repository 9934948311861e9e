# The GLU tessellator (libglu1-mesa-dev) is the area oracle.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FUZZ_GLU REQUIRED IMPORTED_TARGET glu)
pellar_add_fuzz_target(triangulate SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_triangulate.cpp
  LIBS GraphicLib PkgConfig::FUZZ_GLU CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
if(TARGET fuzz_triangulate)
  target_include_directories(fuzz_triangulate PRIVATE ${PROJECT_SOURCE_DIR}/lib/GraphicLib/tests)
  if(NOT PELLAR_FUZZ)
    # A hang is a failure, not a slow test.
    set_tests_properties(fuzz_triangulate_corpus PROPERTIES TIMEOUT 60)
  endif()
endif()
