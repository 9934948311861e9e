# The recogniser's model streams are kept as binary files in data/ and
# compiled into one generated source, so that the program carries them and
# no large header is included anywhere. The model-check tool (tools/lipsync)
# loads them through the recogniser's own loader at build time.
set(PELLAR_LIPSYNC_STREAMS reclist network bigram A B C D E F G X)
set(PELLAR_LIPSYNC_DATA_FILES)
foreach(stream IN LISTS PELLAR_LIPSYNC_STREAMS)
  list(APPEND PELLAR_LIPSYNC_DATA_FILES ${CMAKE_CURRENT_LIST_DIR}/data/${stream}.bin)
endforeach()
set(PELLAR_LIPSYNC_DATA_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/LipSyncData.cpp)
add_custom_command(OUTPUT ${PELLAR_LIPSYNC_DATA_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DDATA_DIR=${CMAKE_CURRENT_LIST_DIR}/data -DOUTPUT=${PELLAR_LIPSYNC_DATA_SOURCE}
    -P ${CMAKE_CURRENT_LIST_DIR}/GenerateLipSyncData.cmake
  DEPENDS ${PELLAR_LIPSYNC_DATA_FILES} ${CMAKE_CURRENT_LIST_DIR}/GenerateLipSyncData.cmake
  COMMENT "Generating the lip-sync model streams"
  VERBATIM)
target_sources(MultimediaExLib PRIVATE ${PELLAR_LIPSYNC_DATA_SOURCE})
