// dna.h: the DNA scene — two double helices that build themselves step by step.
#pragma once

#include "math/vector.h"

const int DNASTEPS = 260;          // steps of the helix; every array holds two entries per step

extern Vector* dnapoints;          // per step, the two backbone points at radius 1 (2i, 2i + 1)
extern Vector* dnastrip1;          // per step, the two edges of the first ribbon, 0.2 apart
extern Vector* dnastrip2;          // per step, the two edges of the second ribbon

// Steps shown for growth: trunc(1000 × growth) within [0, 259]. The ribbon edges
// join each shown step to the next, so the last step is never shown by itself.
int dnasteps(float growth);
// One helix in the current modelview frame; alpha fades all but the white ribbon fill.
void drawhelix(float growth, float alpha, Vector color);

void dna_init();           // builds the helix arrays (draws no random numbers)
void dna(float t);         // one frame at progress t in [0, 1]
void dna_free();           // releases the arrays
