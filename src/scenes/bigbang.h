// bigbang.h: scene "bigbang" (build, draw at progress t in [0, 1], release).
#pragma once

void bigbang_init();
void bigbang(float t);
void bigbang_free();
