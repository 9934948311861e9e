# Installation: `pellar` in bin/, the project's shared libraries in
# lib/Pellar/, the resources in share/Pellar/Resources/ (where the program
# looks for them beside its own folder), and the desktop files (see desktop/).
include(GNUInstallDirs)

# The program finds its libraries beside itself, and each library the others.
set(CMAKE_INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}/Pellar;$ORIGIN")

# pellar_install(): installs the program with the project's shared libraries
# it links (directly or through others) and the resources. Called once, after
# every target exists.
function(pellar_install)
  if(NOT TARGET pellar)
    return()
  endif()
  get_property(ours GLOBAL PROPERTY PELLAR_LIBRARY_TARGETS)
  set(queue pellar)
  set(shared "")
  while(queue)
    list(POP_FRONT queue current)
    get_target_property(links ${current} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(lib IN LISTS links)
      if(lib IN_LIST ours AND NOT lib IN_LIST shared)
        get_target_property(type ${lib} TYPE)
        if(type STREQUAL "SHARED_LIBRARY")
          list(APPEND shared ${lib})
        endif()
        list(APPEND queue ${lib})
      endif()
    endforeach()
  endwhile()
  install(TARGETS ${shared} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/Pellar NAMELINK_SKIP)
  install(TARGETS pellar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/Resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/Pellar/Resources)
endfunction()
