// meri.cpp: scene "meri" — not drawn yet.
#include "scenes/meri.h"

void meri_init() {}
void meri(float) {}
void meri_free() {}
