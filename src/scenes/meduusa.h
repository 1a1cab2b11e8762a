// meduusa.h: the jellyfish scene — three translucent jellyfish drifting among black
// specks and tumbling sticks, dimming in turn, then shooting away.
#pragma once

#include "math/sync.h"
#include "math/vector.h"

extern Vector** meduusaverteksit;   // bell scratch grid: 30 meridians of 70 ring points, rebuilt per jellyfish
extern Vector** lonkerot;           // tentacle scratch grid: 11 tentacles of 30 points, rebuilt per jellyfish
extern Vector* kelluvat;            // 500 specks of the first cloud, radius 0..5
extern Vector* kelluvat2;           // 500 specks of the second cloud, radius 0..5
extern Vector* tikut;               // 200 stick centres, radius 0..5
extern Vector* tikkurotations;      // 200 turning rates, radians about x, y, z per unit of t + 0.1

// Dimming pulses in ms of originalaika, their times set in meduusa_init.
extern Sync* meduusasync1;          // jellyfish 1, first pulse
extern Sync* meduusasync2;          // jellyfish 2, first pulse
extern Sync* meduusasync3;          // jellyfish 3, first pulse
extern Sync* meduusasync4;          // jellyfish 1, second pulse
extern Sync* meduusasync5;          // jellyfish 2, second pulse
extern Sync* meduusasync6;          // jellyfish 3, second pulse
extern Sync* meduusasync7;          // jellyfish 1, third pulse
extern Sync* meduusasync8;          // jellyfish 2, third pulse
extern Sync* meduusasync9;          // jellyfish 3, third pulse

void meduusa_init();        // 5600 draws from the shared generator, no reseed
void meduusa(float t);      // one frame at progress t in [0, 1]; reads originalaika
void meduusa_free();

// What a frame at progress t and demo time ms makes of the group.
struct MeduusaLook {
    float fade;          // the scene's fade in and out
    float departure;     // how far the group has left: 0 until t = 0.86, 1 at t = 1
    float strength[3];   // opacity of jellyfish 1, 2, 3: fade × what departure leaves × dimming pulses
};
MeduusaLook meduusa_look(float t, int ms);

// Fills meduusaverteksit and lonkerot with the body at the given phase (no GL).
void buildmeduusa(float phase);
// One jellyfish around the current origin, bell apex at y = -0.5, tentacles toward +y.
// Rebuilds the body first; leaves depth test and depth mask on and the modelview as found.
void drawmeduusa(Vector colour, float phase, float strength);
