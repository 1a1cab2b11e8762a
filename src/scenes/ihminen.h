// ihminen.h: scene "ihminen" (build, draw at progress t in [0, 1], release).
#pragma once

void ihminen_init();
void ihminen(float t);
void ihminen_free();
