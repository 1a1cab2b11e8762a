# gl.cmake: our OpenGL 1.1 + GLU layer (src/gl), as the static library target `gl`.
#
# Linking it gives a target our <GL/gl.h> and <GL/glu.h> (src/gl/include, put
# first on its include path), whose calls then go to the layer:
#   - natively through a table that points at the system's OpenGL or at the
#     layer (gl/renderer.h), which draws with its CPU backend or with shaders in
#     the current desktop GL 2 context;
#   - under Emscripten (emcmake cmake) straight to the layer, drawing with WebGL 1
#     or its CPU backend; `gl` with WebAssembly SIMD, `gl_plain` without.

include_guard(GLOBAL)

set(GL_LAYER_DIR ${CMAKE_CURRENT_LIST_DIR}/../src/gl)
get_filename_component(GL_LAYER_DIR ${GL_LAYER_DIR} ABSOLUTE)

file(GLOB GL_LAYER_SOURCES CONFIGURE_DEPENDS ${GL_LAYER_DIR}/*.cpp)
find_package(Threads REQUIRED)

# The layer as the static library `name`.
function(quenvale_gl_library name)
  add_library(${name} STATIC ${GL_LAYER_SOURCES})
  # The layer's own files see the real GL headers; only its users see ours.
  target_include_directories(${name} BEFORE INTERFACE ${GL_LAYER_DIR}/include)
  target_include_directories(${name} INTERFACE ${GL_LAYER_DIR}/..)
  target_compile_features(${name} PUBLIC cxx_std_17)
  # A frame's bytes depend on its calls alone: no multiply-add contracted here,
  # whatever the compiler's default for the target. -O3 vectorises the set-up's
  # loops (8% fewer instructions a frame); without fast-math no float sum is
  # reordered, so the bytes are the same as at -O2.
  target_compile_options(${name} PRIVATE -ffp-contract=off -fno-fast-math -O3)
  target_link_libraries(${name} PUBLIC Threads::Threads)
  if(EMSCRIPTEN)
    target_link_options(${name} INTERFACE "SHELL:-s MIN_WEBGL_VERSION=1" "SHELL:-s MAX_WEBGL_VERSION=1")
  else()
    find_package(OpenGL REQUIRED COMPONENTS OpenGL)
    target_compile_definitions(${name} PRIVATE GL_GLEXT_PROTOTYPES)
    target_link_libraries(${name} PUBLIC OpenGL::GL OpenGL::GLU)
  endif()
endfunction()

quenvale_gl_library(gl)
if(EMSCRIPTEN)
  # The CPU rasteriser's spans in WebAssembly SIMD (cpu_raster_wasm.inc); and
  # the layer without them, `gl_plain`, for browsers without SIMD.
  target_compile_options(gl PRIVATE -msimd128)
  quenvale_gl_library(gl_plain)
endif()
