# install.cmake: what `cmake --install` puts under its prefix, and the Debian
# package CPack makes of the same files (package.sh):
#   bin/quenvale
#   share/applications/quenvale.desktop            runs it on the whole screen
#   share/icons/hicolor/{256x256,48x48}/apps/quenvale.png
#                                                  drawn by the program: the centre of one frame
#   share/man/man6/quenvale.6.gz                   made from its --help
#   share/doc/quenvale/{copyright,changelog.gz}
include(GNUInstallDirs)
# Installing (and CPack) takes the build as it is: `cmake --build` comes first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(QUENVALE_SUMMARY "real-time audiovisual demo with its own music")
set(QUENVALE_MAINTAINER "Ilona Varjakoski <ilona.varjakoski@quenvale.example.org>")
set(INSTALL_DIR ${CMAKE_SOURCE_DIR}/tools/install)
set(GEN ${CMAKE_BINARY_DIR}/generated)

# Build-time helpers; neither is installed.
add_executable(quenvale_icon ${INSTALL_DIR}/icon.cpp)
target_link_libraries(quenvale_icon PRIVATE PNG::PNG)
add_executable(quenvale_manpage ${INSTALL_DIR}/manpage.cpp)

# The icon: the flowers at 229 s, drawn at 1024x768 so that the centred 768x768
# square halves down by whole boxes (3 and 16 pixels a side).
set(ICON_MS 229000)
add_custom_command(OUTPUT ${GEN}/icon_256.png ${GEN}/icon_48.png
  COMMAND ${INSTALL_DIR}/with_display.sh $<TARGET_FILE:quenvale> --frame ${ICON_MS} --size 1024x768
          --out ${GEN}/icon_frame.png
  COMMAND quenvale_icon ${GEN}/icon_frame.png 256 ${GEN}/icon_256.png
  COMMAND quenvale_icon ${GEN}/icon_frame.png 48 ${GEN}/icon_48.png
  COMMAND ${CMAKE_COMMAND} -E rm -f ${GEN}/icon_frame.png
  DEPENDS quenvale quenvale_icon ${INSTALL_DIR}/with_display.sh
  COMMENT "Drawing the icons (the frame at ${ICON_MS} ms)"
  VERBATIM)

# The manual page, compressed as Debian keeps them (-n: no name or time inside,
# so the same program gives the same bytes).
add_custom_command(OUTPUT ${GEN}/quenvale.6.gz
  COMMAND quenvale_manpage $<TARGET_FILE:quenvale> ${QUENVALE_SUMMARY} ${GEN}/quenvale.6
  COMMAND gzip -9nf ${GEN}/quenvale.6
  DEPENDS quenvale quenvale_manpage
  COMMENT "Making the manual page from quenvale --help"
  VERBATIM)

configure_file(${INSTALL_DIR}/changelog.in ${GEN}/changelog @ONLY)
add_custom_command(OUTPUT ${GEN}/changelog.gz
  COMMAND gzip -9nc ${GEN}/changelog > ${GEN}/changelog.gz
  DEPENDS ${GEN}/changelog)

add_custom_target(quenvale_install_files ALL
  DEPENDS ${GEN}/icon_256.png ${GEN}/icon_48.png ${GEN}/quenvale.6.gz ${GEN}/changelog.gz)

install(TARGETS quenvale RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${INSTALL_DIR}/quenvale.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${GEN}/icon_256.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME quenvale.png)
install(FILES ${GEN}/icon_48.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME quenvale.png)
install(FILES ${GEN}/quenvale.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${INSTALL_DIR}/copyright ${GEN}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: quenvale_VERSION_amd64.deb. dpkg-shlibdeps works the
# library packages out from what the program links (SDL 1.2, libopenmpt, OpenGL,
# GLU, libpng, the C and C++ runtimes), with the versions it needs. SDL 1.2 opens
# libGL.so.1 itself when it makes the window, and its package does not depend on
# it: libgl1 is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenvale)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUENVALE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUENVALE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${QUENVALE_SUMMARY}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A self-running program that plays one piece of tracker music and, in step
with it, renders a five-minute sequence of fifteen OpenGL scenes: from the big
bang through atoms, molecules, DNA, cells, the sea and jellyfish, evolution on
land, flowers and an island town at nightfall, out to a galaxy.
.
It draws with OpenGL 1.1 and runs on machines without a GPU (Mesa's software
rasteriser). It plays in a window or on the whole screen, can be paused and
stepped, and renders itself offline to PNG frames or, with ffmpeg, to video.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS libgl1)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
