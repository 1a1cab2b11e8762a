// molekyyli.cpp: scene "molekyyli" — not drawn yet.
#include "scenes/molekyyli.h"

void molekyyli_init() {}
void molekyyli(float) {}
void molekyyli_free() {}
