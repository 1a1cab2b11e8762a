// molekyyli.h: scene "molekyyli" (build, draw at progress t in [0, 1], release).
#pragma once

void molekyyli_init();
void molekyyli(float t);
void molekyyli_free();
