# The browser edition, built with emscripten (scripts/build-web drives this).
#
# The engine, the services, the rooms and the shell compile unchanged; only the
# adapters over libraries a browser does not have are swapped for the ones in
# engine/backend/web/. pugixml, zlib and libzip come prebuilt from
# DUSTVALE_WEB_DEPS (Debian sources, built by the script); toml++ is headers only.
set(DUSTVALE_WEB_DEPS "" CACHE PATH "Prefix of the libraries built for the web")
set(DUSTVALE_NATIVE_RESOURCES "" CACHE PATH "Resource folder of a desktop build")
set(DUSTVALE_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the page is assembled")
if(NOT DUSTVALE_WEB_DEPS OR NOT EXISTS ${DUSTVALE_WEB_DEPS}/lib/libzip.a)
  message(FATAL_ERROR "DUSTVALE_WEB_DEPS must name the libraries built by scripts/build-web")
endif()

# The settings reader catches the TOML parser's exceptions.
option(DUSTVALE_WERROR "Treat warnings in the project's own code as errors" OFF)
if(DUSTVALE_WERROR)
  add_compile_options(-Werror)
endif()
add_compile_options(-fexceptions -Wall -Wextra -Wno-unused-parameter
  "SHELL:-include ${CMAKE_SOURCE_DIR}/engine/backend/web/libcxx_compat.h")

file(GLOB WEB_ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp
     ${CMAKE_SOURCE_DIR}/engine/ads/*.cpp ${CMAKE_SOURCE_DIR}/engine/backend/*.cpp
     ${CMAKE_SOURCE_DIR}/engine/backend/web/*.cpp)
# Left out: desktop adapters whose jobs the browser does (fetch, speech synthesis,
# window.open) or the portable digests do, and the desktop's worker threads
# (unpacking, speech): the page has one thread.
list(FILTER WEB_ENGINE_SOURCES EXCLUDE REGEX
     "engine/backend/(curl_http_client|openssl_encoding|speech_dispatcher_voice|desktop_system_services|zip_extraction_thread|background_voice)\\.cpp$")
file(GLOB_RECURSE WEB_GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/services/*.cpp
     ${CMAKE_SOURCE_DIR}/game/*.cpp ${CMAKE_SOURCE_DIR}/rooms/*.cpp ${CMAKE_SOURCE_DIR}/model/*.cpp)

add_library(dv_web_core STATIC ${WEB_ENGINE_SOURCES} ${WEB_GAME_SOURCES})
target_include_directories(dv_web_core PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(dv_web_core SYSTEM PUBLIC ${DUSTVALE_WEB_DEPS}/include)

add_executable(dustvale ${CMAKE_SOURCE_DIR}/app/web_main.cpp ${CMAKE_SOURCE_DIR}/app/demo_scene.cpp)
target_link_libraries(dustvale PRIVATE dv_web_core ${DUSTVALE_WEB_DEPS}/lib/libzip.a
                      ${DUSTVALE_WEB_DEPS}/lib/libz.a ${DUSTVALE_WEB_DEPS}/lib/libpugixml.a)
target_compile_definitions(dustvale PRIVATE DUSTVALE_VERSION="${PROJECT_VERSION}")
set(WEB_JS ${CMAKE_SOURCE_DIR}/engine/backend/web/dustvale_web.js)
target_link_options(dustvale PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createDustvale -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
  -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,ccall,cwrap,UTF8ToString,stringToUTF8,lengthBytesUTF8
  -sFORCE_FILESYSTEM=1 -fexceptions -lidbfs.js --js-library ${WEB_JS})
set_target_properties(dustvale PROPERTIES LINK_DEPENDS ${WEB_JS}
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/program)

# The page: the wasm and its loader, the page's own files, the resources of the
# desktop build as plain files (pictures are fetched one by one when first drawn)
# and a package of everything else, loaded into the program's file system at start.
if(DUSTVALE_NATIVE_RESOURCES)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_target(dv_web_site ALL
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/web/assemble_site.py
            --page ${CMAKE_SOURCE_DIR}/web --resources ${DUSTVALE_NATIVE_RESOURCES}
            --site ${DUSTVALE_WEB_SITE} --version ${PROJECT_VERSION}
            --program ${CMAKE_BINARY_DIR}/program
    DEPENDS dustvale
    COMMENT "Assembling the page"
    VERBATIM)
endif()
