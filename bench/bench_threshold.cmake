# OpenCV's threshold and dilate are the library peer when its image
# processing headers are installed; the plain disc stamping is always there.
find_path(PELLAR_OPENCV_INCLUDE opencv2/imgproc.hpp PATH_SUFFIXES opencv4)
find_library(PELLAR_OPENCV_IMGPROC opencv_imgproc)
find_library(PELLAR_OPENCV_CORE opencv_core)
pellar_add_benchmark(bench_threshold SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_threshold.cpp LIBS BitmapLib)
if(PELLAR_OPENCV_INCLUDE AND PELLAR_OPENCV_IMGPROC AND PELLAR_OPENCV_CORE)
  target_include_directories(bench_threshold SYSTEM PRIVATE ${PELLAR_OPENCV_INCLUDE})
  target_link_libraries(bench_threshold PRIVATE ${PELLAR_OPENCV_IMGPROC} ${PELLAR_OPENCV_CORE})
  target_compile_definitions(bench_threshold PRIVATE PELLAR_HAVE_OPENCV=1)
endif()
