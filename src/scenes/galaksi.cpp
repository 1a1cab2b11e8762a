// galaksi.cpp: scene "galaksi" — not drawn yet.
#include "scenes/galaksi.h"

void galaksi_init() {}
void galaksi(float) {}
void galaksi_free() {}
