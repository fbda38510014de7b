# Every layer of the tree (engine, model, rooms, each service, game, app, the tools)
# is a library or program of its own, and its headers are reached through an
# include root of its own in the build tree that holds nothing but a link to the
# layer's folder. A target sees the headers of its own layer and of the layers it
# links, so an include of a layer it may not use fails to compile.
function(dv_layer_includes target visibility folder)
  string(REPLACE "/" "_" name "${folder}")
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${visibility} ${root})
endfunction()
