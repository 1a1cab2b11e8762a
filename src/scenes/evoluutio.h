// evoluutio.h: the evolution scene — wind over a bare grid of ground, a monolith,
// green ground and spreading berries (build, draw at progress t in [0, 1], release).
#pragma once

#include "math/vector.h"

// One streak of wind: a straight path the streak's head travels, and its look.
struct WindStreak {
    Vector start;     // path start
    Vector end;       // path end
    Vector color;     // (r, g, b)
    float strength;   // opacity weight, 0 outside the half disc the streaks start in
};

const int EVO_GRID = 40;                 // grid points per row and per column
const int EVO_STREAKS = 20000;           // wind streaks, element 0 the short one near the centre
const int EVO_BERRIES = 12000;           // 2000 clusters of 6

extern Vector* evogrid;        // EVO_GRID² ground points, index 40·row + column
extern float* evogridalpha;    // opacity weight per ground point, 0 outside the circle
extern WindStreak* tuuli;      // EVO_STREAKS streak paths
extern Vector* marjapos;       // EVO_BERRIES berry positions, cluster by cluster from the centre
extern Vector* marjacol;       // berry colours (r, g, b)
extern float* marjaalpha;      // berry opacity weight, fading with the cluster's distance

void evoluutio_init();
void evoluutio(float t);
void evoluutio_free();
// The wind field at position p and time value s; each component within ±2.
Vector tuulifunktio(Vector p, float s);
