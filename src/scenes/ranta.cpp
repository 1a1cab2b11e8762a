// ranta.cpp: scene "ranta" — not drawn yet.
#include "scenes/ranta.h"

void ranta_init() {}
void ranta(float) {}
void ranta_free() {}
