// solut.h: scene "solut", one hundred flat wobbling cells (build, draw at progress t in [0, 1], release).
#pragma once

#include "math/vector.h"

extern Vector* tumapos;       // nucleus centre of each cell relative to the cell centre (z = 0)
extern float* aspects;        // nucleus width over height of each cell, 0.4 to 0.8
extern Vector** solujutut;    // three small body centres per cell, within 0.056 of its centre

void solut_init();      // builds nuclei and bodies: 9 draws per cell, no reseed
void solut(float t);    // draws cell i around amino-acid anchor i, drawn in by 30 % over the scene
void solut_free();
