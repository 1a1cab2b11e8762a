// amino.h: scene "amino", one hundred spinning random-walk chains (build, draw at progress t in [0, 1], release).
#pragma once

#include "math/vector.h"

extern int aminocount1;              // number of chains (100); the cells scene makes one cell per chain
extern int aminovertices1;           // vertices per chain (80)
extern Vector** aminodata1;          // aminocount1 chains of aminovertices1 vertices, relative to the anchor
extern Vector* aminopositions1;      // anchor of each chain, 1.5 to 3 from the origin; the cells sit here
extern Vector* aminorotations1;      // spin axis of each chain, components in [-0.5, 0.5)

void amino_init();      // builds chains, anchors, axes and the beat window: 8600 draws, no reseed
void amino(float t);    // draws the chains; the line beat reads originalaika
void amino_free();
