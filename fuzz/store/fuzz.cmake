# Links every library that registers persistent classes, so that each class id
# of the table reaches its own loader. Without sanitizers the linker would drop
# libraries the program never calls directly, and their classes with them.
pellar_add_fuzz_target(store SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_store.cpp
  LIBS DatabaseLib PrefsCore BitmapLib ColorManagerLib GraphicLib ScenePlanningObjectLib MultimediaExLib EffectLib AnimationSetObjectLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
target_link_options(fuzz_store PRIVATE LINKER:--no-as-needed)
