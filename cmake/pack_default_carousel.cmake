# Packs the built-in carousel list with its icons into the default carousel
# package, with the publisher's own packing tool, so the archive is exactly what
# the game would accept from the server.
#   -DLIST=games.xml -DICONS=<folder of the icons> -DSTAGE=<work folder>
#   -DPUBLISH=<dustvale-publish> -DSETTINGS=<settings file> -DOUT=<archive>
set(package ${STAGE}/defaultcarousel)
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${package})
configure_file(${LIST} ${package}/index.xml COPYONLY)
file(READ ${LIST} xml)
string(REGEX MATCHALL "<img>[^<]+</img>" pictures "${xml}")
foreach(tag IN LISTS pictures)
  string(REGEX REPLACE "</?img>" "" name "${tag}")
  string(STRIP "${name}" name)
  if(NOT EXISTS ${ICONS}/${name})
    message(FATAL_ERROR "the games list names ${name}, which was not generated")
  endif()
  file(COPY ${ICONS}/${name} DESTINATION ${package})
endforeach()
execute_process(COMMAND ${PUBLISH} pack --settings ${SETTINGS} ${package} ${OUT}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "packing the default carousel failed: ${problem}")
endif()
