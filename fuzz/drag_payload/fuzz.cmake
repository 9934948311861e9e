pellar_add_fuzz_target(drag_payload SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_drag_payload.cpp LIBS DragDropQt
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
