# Peer: pocketsphinx decoding the same speech in all-phone mode (test only).
# Debian's pocketsphinx.pc names an include folder that does not exist, so
# only the folders that do are used.
pkg_check_modules(PELLAR_POCKETSPHINX pocketsphinx)
if(PELLAR_POCKETSPHINX_FOUND)
  pellar_add_benchmark(bench_lipsync SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_lipsync.cpp
    LIBS AnimationSetObjectLib MultimediaExLib ${PELLAR_POCKETSPHINX_LINK_LIBRARIES})
  foreach(dir IN LISTS PELLAR_POCKETSPHINX_INCLUDE_DIRS)
    if(EXISTS ${dir})
      target_include_directories(bench_lipsync SYSTEM PRIVATE ${dir})
    endif()
  endforeach()
  target_compile_definitions(bench_lipsync PRIVATE
    PELLAR_POCKETSPHINX_MODEL="/usr/share/pocketsphinx/model/en-us")
  if(PELLAR_BUILD_TESTS)
    # The brief run decodes three seconds of speech (a pause among them) instead
    # of a minute.
    # pocketsphinx keeps a few small allocations to the end of the process,
    # which the leak checker of sanitized builds would count against us.
    set_tests_properties(bench_lipsync_smoke PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELLAR_BENCH_SPEECH_SECONDS=3;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_peers.supp")
  endif()
endif()
