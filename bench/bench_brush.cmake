# Peers: QPainterPathStroker filled into a QImage (live ink) and
# QPainterPathStroker::createStroke with QPainterPath::simplified (outlines).
pellar_add_benchmark(bench_brush SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_brush.cpp LIBS DrawToolLib CanvasQt)
