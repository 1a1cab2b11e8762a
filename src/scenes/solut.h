// solut.h: scene "solut", one hundred flat wobbling cells (build, draw at progress t in [0, 1], release).
#pragma once

void solut_init();      // builds nuclei and bodies: 9 draws per cell, no reseed
void solut(float t);    // draws cell i around amino-acid anchor i, drawn in by 30 % over the scene
void solut_free();
