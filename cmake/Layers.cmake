# Every layer of the tree (engine, model, rooms, each service, game, app, the tools)
# is a library or program of its own, and its headers are reached through an
# include root of its own in the build tree that holds nothing but links to the
# layer's folder. A target sees the headers of its own layer and of the layers it
# links, so an include of a layer it may not use fails to compile.
#
#   dv_layer_includes(target PUBLIC|PRIVATE folder [EXCLUDE sub...])
#
# With EXCLUDE the root holds a folder of links to each entry of `folder` but the
# named subfolders, which belong to libraries of their own (the engine's core does
# not show its backends).
function(dv_layer_includes target visibility folder)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "EXCLUDE")
  string(REPLACE "/" "_" name "${folder}")
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  set(link ${root}/${folder})
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT arg_EXCLUDE)
    if(NOT EXISTS ${link})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
    endif()
  else()
    # A build tree made before the backends were libraries of their own holds a
    # link to the whole folder here.
    if(IS_SYMLINK ${link})
      file(REMOVE ${link})
    endif()
    file(MAKE_DIRECTORY ${link})
    # A header added later shows up at the next configure, which a new source
    # file or this glob brings about.
    file(GLOB entries CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/${folder}
         ${CMAKE_SOURCE_DIR}/${folder}/*)
    foreach(entry IN LISTS entries)
      if(NOT entry IN_LIST arg_EXCLUDE AND NOT EXISTS ${link}/${entry})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder}/${entry} ${link}/${entry} SYMBOLIC)
      endif()
    endforeach()
  endif()
  target_include_directories(${target} ${visibility} ${root})
endfunction()
