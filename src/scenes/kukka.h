// kukka.h: scene "kukka" (build, draw at progress t in [0, 1], release).
#pragma once

void kukka_init();
void kukka(float t);
void kukka_free();
