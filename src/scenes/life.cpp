// life.cpp: scene "life" — not drawn yet.
#include "scenes/life.h"

void life_init() {}
void life(float) {}
void life_free() {}
void life_advance(float) {}
