// atomi.h: scene "atomi" (build, draw at progress t in [0, 1], release).
#pragma once

void atomi_init();
void atomi(float t);
void atomi_free();
