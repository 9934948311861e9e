# Peer: QUiLoader (Qt UiTools, in qt6-tools-dev) loading the same widgets
# from a Designer form.
find_package(Qt6 QUIET COMPONENTS UiTools)
if(Qt6UiTools_FOUND AND TARGET XmlViewBuilder)
  pellar_add_benchmark(bench_xml_view SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_xml_view.cpp
                       LIBS XmlViewBuilder Qt6::UiTools)
else()
  message(STATUS "bench_xml_view skipped: it needs Qt6 UiTools (qt6-tools-dev)")
endif()
