# build_info.cmake: the library `quenvale_build_info`, which the core links: the
# project's version as text and data/music.xm assembled into the program as it is
# at build time (src/shell/build_info.h declares both). The module goes in with the
# assembler's .incbin, so the source tree holds no copy of it as a C array. The web
# build compiles no shell and takes none of this (its page plays music.ogg).
set(QUENVALE_MUSIC_MODULE ${CMAKE_SOURCE_DIR}/data/music.xm)
string(REPLACE "\\" "\\\\" QUENVALE_MUSIC_INCBIN "${QUENVALE_MUSIC_MODULE}")
string(REPLACE "\"" "\\\"" QUENVALE_MUSIC_INCBIN "${QUENVALE_MUSIC_INCBIN}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/build_info.cpp.in ${CMAKE_BINARY_DIR}/generated/build_info.cpp @ONLY)
add_library(quenvale_build_info STATIC ${CMAKE_BINARY_DIR}/generated/build_info.cpp)
target_include_directories(quenvale_build_info PRIVATE ${CMAKE_SOURCE_DIR}/src)
# .incbin is invisible to the dependency scanner: a new module rebuilds the object.
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/build_info.cpp PROPERTIES OBJECT_DEPENDS ${QUENVALE_MUSIC_MODULE})
target_link_libraries(quenvale_core PUBLIC quenvale_build_info)
