// meduusa.h: scene "meduusa" (build, draw at progress t in [0, 1], release).
#pragma once

void meduusa_init();
void meduusa(float t);
void meduusa_free();
