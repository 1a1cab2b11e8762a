// bigbang.cpp: scene "bigbang" — not drawn yet.
#include "scenes/bigbang.h"

void bigbang_init() {}
void bigbang(float) {}
void bigbang_free() {}
