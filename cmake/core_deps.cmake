# Libraries the core links beyond the window and GL: the module player.
pkg_check_modules(OPENMPT REQUIRED IMPORTED_TARGET libopenmpt)
target_link_libraries(quenvale_core PUBLIC PkgConfig::OPENMPT)
