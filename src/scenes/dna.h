// dna.h: scene "dna" (build, draw at progress t in [0, 1], release).
#pragma once

void dna_init();
void dna(float t);
void dna_free();
