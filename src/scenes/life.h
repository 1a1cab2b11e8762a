// life.h: scene "life", a wrapping 50 × 40 cellular automaton (build, draw at progress t in [0, 1], release).
//
// The automaton carries its state from frame to frame and is never reset: a frame's picture
// depends on the frames drawn before it in the scene.
#pragma once

#include "math/vector.h"

const int LIFE_W = 50;   // grid columns
const int LIFE_H = 40;   // grid rows

extern unsigned char* life1;          // grid A, row-major (row * LIFE_W + column), 0 dead, 1 alive
extern unsigned char* life2;          // grid B, same layout; all zero after the build
extern bool filterfrom1to2;           // next step computes life2 from life1 (else life1 from life2)
extern float lifeframestart;          // progress at which the last generation step was taken
extern float lifecurrentframepassed;  // progress elapsed since the last step; drives the pulse

void life_init();      // reseeds 15010, start pattern in life1: 2000 draws
void life(float t);    // life_advance(t), then draws the grid last written
void life_free();

// Takes the generation step that a frame at progress t would take, without drawing.
// life(t) calls it first; a renderer that skips frames calls it for each skipped one.
void life_advance(float t);

// Everything the automaton carries from frame to frame, to put back later.
struct LifeState {
    unsigned char grid1[LIFE_W * LIFE_H];
    unsigned char grid2[LIFE_W * LIFE_H];
    bool active2;   // the grid drawn is life2
    bool filterfrom1to2;
    float lifeframestart;
    float lifecurrentframepassed;
};
LifeState life_save();
void life_restore(const LifeState& state);

// The grid last written (life2, all zero, until the first step).
const unsigned char* life_active();
// Cell (x, y) of a grid, wrapping columns -1 and 50 to 49 and 0, rows -1 and 40 to 39 and 0.
unsigned char lifesafeget(const unsigned char* grid, int x, int y);
// One generation from source into destination; a dead cell with two neighbours keeps the
// destination's previous value.
void lifefilter(const unsigned char* source, unsigned char* destination);
// Draws the living cell of column x, row y around pos, moving pos by the cell's jitter.
void lifeotus(int x, int y, float pulse, float t, float fade, Vector& pos);
