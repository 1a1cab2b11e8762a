// ihminen.cpp: scene "ihminen" — not drawn yet.
#include "scenes/ihminen.h"

void ihminen_init() {}
void ihminen(float) {}
void ihminen_free() {}
