// kukka.cpp: scene "kukka" — not drawn yet.
#include "scenes/kukka.h"

void kukka_init() {}
void kukka(float) {}
void kukka_free() {}
