pellar_add_fuzz_target(vector_paste SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_vector_paste.cpp LIBS DrawToolLib
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)

# Freed blocks filled with a pattern, so that a paste reading a layer the
# batch already dropped crashes the plain replay too, not only a sanitized one.
if(TEST fuzz_vector_paste_corpus)
  set_property(TEST fuzz_vector_paste_corpus APPEND PROPERTY ENVIRONMENT MALLOC_PERTURB_=165)
endif()
