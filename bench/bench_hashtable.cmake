# Peer: Boost.Geometry's rtree (Debian libboost-dev, header-only).
find_path(PELLAR_BOOST_RTREE_DIR boost/geometry/index/rtree.hpp)
if(PELLAR_BOOST_RTREE_DIR)
  pellar_add_benchmark(bench_hashtable SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_hashtable.cpp LIBS GraphicLib)
  target_include_directories(bench_hashtable SYSTEM PRIVATE ${PELLAR_BOOST_RTREE_DIR})
else()
  message(STATUS "bench_hashtable skipped: it needs Boost.Geometry (libboost-dev)")
endif()
