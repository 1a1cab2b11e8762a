// dna.cpp: scene "dna" — not drawn yet.
#include "scenes/dna.h"

void dna_init() {}
void dna(float) {}
void dna_free() {}
