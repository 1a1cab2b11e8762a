# The end-to-end tests watch the real executable through the sdl_trace preload
# library (tools/reliability).
if(TARGET sdl_trace)
  target_compile_definitions(quenvale_tests PRIVATE SDL_TRACE_LIB="$<TARGET_FILE:sdl_trace>")
  add_dependencies(quenvale_tests sdl_trace)
endif()
include(${CMAKE_CURRENT_SOURCE_DIR}/gl/gl_layer.cmake OPTIONAL)
