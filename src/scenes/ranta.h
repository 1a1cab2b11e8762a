// ranta.h: scene "ranta" (build, draw at progress t in [0, 1], release).
#pragma once

void ranta_init();
void ranta(float t);
void ranta_free();
