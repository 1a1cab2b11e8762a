// atomi.cpp: scene "atomi" — not drawn yet.
#include "scenes/atomi.h"

void atomi_init() {}
void atomi(float) {}
void atomi_free() {}
