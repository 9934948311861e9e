pellar_add_fuzz_target(xml_view SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_xml_view.cpp LIBS XmlViewBuilder
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
