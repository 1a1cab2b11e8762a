// meri.h: scene "meri" (build, draw at progress t in [0, 1], release).
#pragma once

void meri_init();
void meri(float t);
void meri_free();
