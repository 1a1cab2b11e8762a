// evoluutio.h: scene "evoluutio" (build, draw at progress t in [0, 1], release).
#pragma once

void evoluutio_init();
void evoluutio(float t);
void evoluutio_free();
