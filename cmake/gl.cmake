# webgl11.cmake: the OpenGL 1.1 + GLU layer over WebGL (src/web/gl), as the
# static library target `webgl11`.
#
# Linking it gives a target our <GL/gl.h> and <GL/glu.h> (src/web/gl/include, put
# first on its include path), whose calls then go to the layer. The layer itself
# draws with the GLES 2 API:
#   - under Emscripten (emcmake cmake): WebGL 1;
#   - natively: desktop OpenGL 2's shader and buffer calls in the current context
#     (an SDL window's, say), so the layer can be tried on Mesa without a browser.
# The demo's own sources need no change: only the include path differs.

include_guard(GLOBAL)

set(WEBGL11_DIR ${CMAKE_CURRENT_LIST_DIR}/../src/web/gl)
get_filename_component(WEBGL11_DIR ${WEBGL11_DIR} ABSOLUTE)

add_library(webgl11 STATIC
  ${WEBGL11_DIR}/state.cpp
  ${WEBGL11_DIR}/batch.cpp
  ${WEBGL11_DIR}/assemble.cpp
  ${WEBGL11_DIR}/raster.cpp
  ${WEBGL11_DIR}/texture.cpp
  ${WEBGL11_DIR}/mipmaps.cpp)
# The layer's own files see the real GL headers; only its users see ours.
target_include_directories(webgl11 BEFORE INTERFACE ${WEBGL11_DIR}/include)
target_compile_features(webgl11 PUBLIC cxx_std_17)

if(EMSCRIPTEN)
  target_link_options(webgl11 INTERFACE "SHELL:-s MIN_WEBGL_VERSION=1" "SHELL:-s MAX_WEBGL_VERSION=1")
else()
  find_package(OpenGL REQUIRED COMPONENTS OpenGL)
  target_compile_definitions(webgl11 PRIVATE GL_GLEXT_PROTOTYPES)
  target_link_libraries(webgl11 PUBLIC OpenGL::GL)
endif()
