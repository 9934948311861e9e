pellar_add_fuzz_target(soft_render SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_soft_render.cpp LIBS SoftRender
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
# cairo draws the simple polygons the renderer's output is compared with,
# where its development files are present.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PELLAR_CAIRO QUIET IMPORTED_TARGET cairo)
endif()
if(PELLAR_CAIRO_FOUND)
  target_link_libraries(fuzz_soft_render PRIVATE PkgConfig::PELLAR_CAIRO)
  target_compile_definitions(fuzz_soft_render PRIVATE PELLAR_HAVE_CAIRO)
endif()
