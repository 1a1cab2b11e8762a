// molekyyli.h: the molecules scene — thirty chains growing as random walks of sprites.
#pragma once

#include "math/vector.h"

const int KASVUSTOT = 30;                   // number of chains

extern Vector** kasvustot;                  // per chain, its points in growth order
extern int* kasvustonkoot;                  // per chain, its number of points, 20..60
extern Vector* kasvustomovedeltas;          // per chain, its drift over the whole scene

// Growth of a chain of count points at progress t: k complete points, head fraction f
// in [0, 1). At t >= 1 the head is held on the last point (k = count - 1, f = 1).
void molekyyli_growth(int count, float t, int& k, float& f);

void molekyyli_init();     // builds the chains from the shared sequence (3825 draws)
void molekyyli(float t);   // one frame at progress t in [0, 1]
void molekyyli_free();     // releases the chains
