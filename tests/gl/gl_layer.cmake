# gl_layer.cmake: the WebGL layer's fixture programs, for tests/web/gl_layer_test.cpp.
# The fixtures (gl_fixtures.h) drawn by one program built twice: against the
# system's OpenGL and GLU (the reference), and through the layer on the same driver.
# With em++ on the path, also the same fixtures as a page for the browser test.
include(${CMAKE_SOURCE_DIR}/cmake/webgl11.cmake)

set(GL_FIXTURE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/gl_fixtures_main.cpp ${CMAKE_CURRENT_LIST_DIR}/../support/picture.cpp)
foreach(kind system layer)
  add_executable(gl_fixtures_${kind} ${GL_FIXTURE_SOURCES})
  target_include_directories(gl_fixtures_${kind} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(gl_fixtures_${kind} PRIVATE PkgConfig::SDL PNG::PNG)
  add_dependencies(quenvale_tests gl_fixtures_${kind})
endforeach()
target_link_libraries(gl_fixtures_system PRIVATE OpenGL::GL OpenGL::GLU)
target_link_libraries(gl_fixtures_layer PRIVATE webgl11)
target_compile_definitions(quenvale_tests PRIVATE
  GL_FIXTURES_SYSTEM="$<TARGET_FILE:gl_fixtures_system>"
  GL_FIXTURES_LAYER="$<TARGET_FILE:gl_fixtures_layer>")

# The fixtures as a web page, when em++ is here (Debian's emscripten).
find_program(GL_FIXTURES_EMXX em++)
if(GL_FIXTURES_EMXX)
  set(GL_FIXTURES_PAGE ${CMAKE_BINARY_DIR}/gl-fixtures-page)
  file(GLOB GL_LAYER_FILES ${CMAKE_SOURCE_DIR}/src/web/gl/*.cpp ${CMAKE_SOURCE_DIR}/src/web/gl/*.h
       ${CMAKE_SOURCE_DIR}/src/web/gl/include/GL/*.h)
  add_custom_command(OUTPUT ${GL_FIXTURES_PAGE}/gl_fixtures.js
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/build_gl_fixtures_page.sh ${GL_FIXTURES_PAGE}
    DEPENDS ${GL_LAYER_FILES} ${CMAKE_CURRENT_LIST_DIR}/gl_fixtures.h ${CMAKE_CURRENT_LIST_DIR}/gl_fixtures_page_main.cpp
            ${CMAKE_CURRENT_LIST_DIR}/gl_fixtures.html ${CMAKE_CURRENT_LIST_DIR}/build_gl_fixtures_page.sh
    COMMENT "GL fixtures page (em++)")
  add_custom_target(gl_fixtures_page ALL DEPENDS ${GL_FIXTURES_PAGE}/gl_fixtures.js)
  add_dependencies(quenvale_tests gl_fixtures_page)
  target_compile_definitions(quenvale_tests PRIVATE GL_FIXTURES_PAGE="${GL_FIXTURES_PAGE}")
endif()
