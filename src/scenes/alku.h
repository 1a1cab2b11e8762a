// alku.h: scene "alku" (build, draw at progress t in [0, 1], release).
#pragma once

void alku_init();
void alku(float t);
void alku_free();
