// life.h: scene "life" (build, draw at progress t in [0, 1], release).
#pragma once

void life_init();
void life(float t);
void life_free();

// Takes the generation step that a frame at progress t would take, without drawing.
// life(t) calls it first; a renderer that skips frames calls it for each skipped one.
void life_advance(float t);
