// bigbang.h: 30000 points bursting from one point into a thick shell, the camera flying in.
#pragma once

#include "math/vector.h"

const int BIGBANG_POINTS = 30000;
extern Vector* bigbang_start;   // start position of each point: all at the origin
extern Vector* bigbang_end;     // end position of each point, on a shell of radius 10..35

void bigbang_init();            // 3 random draws per point, no reseed
void bigbang(float t);          // one frame at progress t in [0, 1]
void bigbang_free();
// Whether smoothed black points of this alpha and size (in pixels) change no pixel;
// a frame that draws such points draws none.
bool bigbang_points_leave_no_trace(float alpha, float size);
