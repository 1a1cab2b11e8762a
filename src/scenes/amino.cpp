// amino.cpp: scene "amino" — not drawn yet.
#include "scenes/amino.h"

void amino_init() {}
void amino(float) {}
void amino_free() {}
