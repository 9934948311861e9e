# Compiler settings shared by every target of the project.
add_library(pellar_options INTERFACE)
target_compile_options(pellar_options INTERFACE
  -Wall -Wextra -Wpedantic -Wno-unused-parameter
  # A member that hides a virtual of its base instead of overriding it is
  # never meant: calls through the base reach the base's version.
  -Werror=overloaded-virtual
  # Floating results are compared bit for bit: never fuse multiply-adds.
  -ffp-contract=off)
# g++ 12's straight-line vectoriser drops the rounding of a double stored
# through a float and read back (a two-member struct converted both ways
# keeps the unrounded double), which breaks every stored geometry value.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(pellar_options INTERFACE -fno-tree-slp-vectorize)
endif()
target_compile_definitions(pellar_options INTERFACE
  QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

# pellar_add_library(<name> <sources>...): a library of the project with the
# shared settings; its folder is its public include folder.
function(pellar_add_library name)
  add_library(${name} ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE pellar_options)
  pellar_use_common_pch(${name})
  set_property(GLOBAL APPEND PROPERTY PELLAR_LIBRARY_TARGETS ${name})
endfunction()
