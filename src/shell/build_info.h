// build_info.h: what the build puts into the program (cmake/build_info.cmake).
#pragma once

#include <cstddef>

extern const char QUENVALE_VERSION[];   // the project's version, "1.2.3", from CMakeLists.txt

// data/music.xm as it was when the program was built; `bytes` gets its size.
const unsigned char* music_builtin(size_t& bytes);
