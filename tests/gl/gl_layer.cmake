# gl_layer.cmake: the GL layer's fixture program, for tests/gl/gl_layer_test.cpp.
# The fixtures (gl_fixtures.h) drawn by one program by the system's OpenGL and
# GLU (the reference), by the layer's shaders on the same driver, or by its CPU
# backend. With em++ on the path, also the same fixtures as a page for the
# browser test.

add_executable(gl_fixtures ${CMAKE_CURRENT_LIST_DIR}/gl_fixtures_main.cpp ${CMAKE_CURRENT_LIST_DIR}/../support/picture.cpp)
target_include_directories(gl_fixtures PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(gl_fixtures PRIVATE gl PkgConfig::SDL PNG::PNG)
add_dependencies(quenvale_tests gl_fixtures)
target_compile_definitions(quenvale_tests PRIVATE GL_FIXTURES="$<TARGET_FILE:gl_fixtures>")

# The fixtures as a web page, when em++ is here (Debian's emscripten).
find_program(GL_FIXTURES_EMXX em++)
if(GL_FIXTURES_EMXX)
  set(GL_FIXTURES_PAGE ${CMAKE_BINARY_DIR}/gl-fixtures-page)
  file(GLOB GL_LAYER_FILES ${CMAKE_SOURCE_DIR}/src/gl/*.cpp ${CMAKE_SOURCE_DIR}/src/gl/*.h
       ${CMAKE_SOURCE_DIR}/src/gl/include/GL/*.h)
  add_custom_command(OUTPUT ${GL_FIXTURES_PAGE}/gl_fixtures.js
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/build_gl_fixtures_page.sh ${GL_FIXTURES_PAGE}
    DEPENDS ${GL_LAYER_FILES} ${CMAKE_CURRENT_LIST_DIR}/gl_fixtures.h ${CMAKE_CURRENT_LIST_DIR}/gl_fixtures_page_main.cpp
            ${CMAKE_CURRENT_LIST_DIR}/gl_fixtures.html ${CMAKE_CURRENT_LIST_DIR}/build_gl_fixtures_page.sh
    COMMENT "GL fixtures page (em++)")
  add_custom_target(gl_fixtures_page ALL DEPENDS ${GL_FIXTURES_PAGE}/gl_fixtures.js)
  add_dependencies(quenvale_tests gl_fixtures_page)
  target_compile_definitions(quenvale_tests PRIVATE GL_FIXTURES_PAGE="${GL_FIXTURES_PAGE}")
endif()
