# The browser edition's platform choice (scripts/build-web drives it): the same
# per-layer build files as the desktop, with the C libraries a browser lacks given
# as the targets the backends link. pugixml, zlib and libzip come prebuilt from
# DUSTVALE_WEB_DEPS (Debian sources, built by the script); toml++ is headers only.
set(DUSTVALE_WEB_DEPS "" CACHE PATH "Prefix of the libraries built for the web")
set(DUSTVALE_NATIVE_RESOURCES "" CACHE PATH "Resource folder of a desktop build")
set(DUSTVALE_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the page is assembled")
if(NOT DUSTVALE_WEB_DEPS OR NOT EXISTS ${DUSTVALE_WEB_DEPS}/lib/libzip.a)
  message(FATAL_ERROR "DUSTVALE_WEB_DEPS must name the libraries built by scripts/build-web")
endif()

# The settings reader catches the TOML parser's exceptions.
add_compile_options(-fexceptions -Wall -Wextra -Wno-unused-parameter
  "SHELL:-include ${CMAKE_SOURCE_DIR}/engine/backend/web/libcxx_compat.h")
if(DUSTVALE_WERROR)
  add_compile_options(-Werror)
endif()
add_compile_definitions(DUSTVALE_VERSION="${PROJECT_VERSION}")

function(dv_web_library name)
  add_library(${name} INTERFACE IMPORTED)
  target_include_directories(${name} SYSTEM INTERFACE ${DUSTVALE_WEB_DEPS}/include)
  target_link_libraries(${name} INTERFACE ${ARGN})
endfunction()
dv_web_library(PkgConfig::LIBZIP ${DUSTVALE_WEB_DEPS}/lib/libzip.a ${DUSTVALE_WEB_DEPS}/lib/libz.a)
dv_web_library(PkgConfig::PUGIXML ${DUSTVALE_WEB_DEPS}/lib/libpugixml.a)
dv_web_library(tomlplusplus::tomlplusplus)
