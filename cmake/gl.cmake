# gl.cmake: our OpenGL 1.1 + GLU layer (src/gl), as the static library target `gl`.
#
# Linking it gives a target our <GL/gl.h> and <GL/glu.h> (src/gl/include, put
# first on its include path), whose calls then go to the layer:
#   - natively through a table that points at the system's OpenGL or at the
#     layer (gl/renderer.h), which draws with its CPU backend or with shaders in
#     the current desktop GL 2 context;
#   - under Emscripten (emcmake cmake) straight to the layer, drawing with WebGL 1
#     or its CPU backend.

include_guard(GLOBAL)

set(GL_LAYER_DIR ${CMAKE_CURRENT_LIST_DIR}/../src/gl)
get_filename_component(GL_LAYER_DIR ${GL_LAYER_DIR} ABSOLUTE)

file(GLOB GL_LAYER_SOURCES CONFIGURE_DEPENDS ${GL_LAYER_DIR}/*.cpp)
add_library(gl STATIC ${GL_LAYER_SOURCES})
# The layer's own files see the real GL headers; only its users see ours.
target_include_directories(gl BEFORE INTERFACE ${GL_LAYER_DIR}/include)
target_include_directories(gl INTERFACE ${GL_LAYER_DIR}/..)
target_compile_features(gl PUBLIC cxx_std_17)
# A frame's bytes depend on its calls alone: no multiply-add contracted here,
# whatever the compiler's default for the target.
target_compile_options(gl PRIVATE -ffp-contract=off -fno-fast-math)
find_package(Threads REQUIRED)
target_link_libraries(gl PUBLIC Threads::Threads)

if(EMSCRIPTEN)
  # The CPU rasteriser's spans in WebAssembly SIMD (cpu_raster_wasm.inc).
  target_compile_options(gl PRIVATE -msimd128)
  target_link_options(gl INTERFACE "SHELL:-s MIN_WEBGL_VERSION=1" "SHELL:-s MAX_WEBGL_VERSION=1")
else()
  find_package(OpenGL REQUIRED COMPONENTS OpenGL)
  target_compile_definitions(gl PRIVATE GL_GLEXT_PROTOTYPES)
  target_link_libraries(gl PUBLIC OpenGL::GL OpenGL::GLU)
endif()
