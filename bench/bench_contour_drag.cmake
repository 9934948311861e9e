# Peer: QPainterPath::setElementPositionAt and QPainter stroking into a
# QImage (Qt Gui).
pellar_add_benchmark(bench_contour_drag SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_contour_drag.cpp
                     LIBS DrawToolLib CanvasQt Qt6::Gui)
if(PELLAR_BUILD_TESTS)
  set_tests_properties(bench_contour_drag_smoke PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_peers.supp")
endif()
