// galaksi.h: scene "galaksi" (build, draw at progress t in [0, 1], release).
#pragma once

void galaksi_init();
void galaksi(float t);
void galaksi_free();
