// alku.cpp: scene "alku" — not drawn yet.
#include "scenes/alku.h"

void alku_init() {}
void alku(float) {}
void alku_free() {}
