// amino.h: scene "amino" (build, draw at progress t in [0, 1], release).
#pragma once

void amino_init();
void amino(float t);
void amino_free();
