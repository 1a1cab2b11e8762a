// ranta.h: the shore — an island town at nightfall, and the fade of the background to black.
#pragma once

#include "math/vector.h"
#include "scenes/rantaobjects.h"

extern int rantagridx;               // grid points along x (60)
extern int rantagridz;               // grid points along z (60)
extern Vector* rantagrid;            // flat sea grid, [i * rantagridx + j], x and z from -6 to 5.8
extern Vector* saari;                // the same points raised by the island's height; 0 at sea
extern Vector keskusta;              // centre of the town, (0, 0, 4)
extern int talocount;                // houses (50)
extern Talo* talot;                  // the houses, in build order
extern int vekotincount;             // gadgets (500)
extern Vekotin* vekottimet;          // the gadgets, in build order
extern int valonheitincount;         // searchlights (11)
extern float valonheitinradius;      // radius of the ring of searchlights (1.7)
extern Valonheitin* valonheittimet;  // the searchlights, in build order

void ranta_init();          // grids and objects; reseeds the random generator, 2272 draws
void ranta(float t);        // one frame at progress t in [0, 1]; writes clearcolor
void ranta_tausta(float t); // the sky bands behind the scene, and clearcolor
void ranta_free();          // releases the grids and the objects
