// evoluutio.cpp: scene "evoluutio" — not drawn yet.
#include "scenes/evoluutio.h"

void evoluutio_init() {}
void evoluutio(float) {}
void evoluutio_free() {}
