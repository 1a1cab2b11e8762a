// meduusa.cpp: scene "meduusa" — not drawn yet.
#include "scenes/meduusa.h"

void meduusa_init() {}
void meduusa(float) {}
void meduusa_free() {}
