// galaksi.h: the galaxy scene — a turning disc of stars carrying the greetings
// (build, draw at progress t in [0, 1], release).
#pragma once

#include "math/vector.h"

const int GALAKSI_STARS = 16000;   // faint stars
const int GALAKSI_STARS2 = 200;    // bright tinted stars
const int GREETING_SLOTS = 19;     // 18 greetings and one slot that names no caption

extern Vector* stars;              // faint stars: disc of radius < 2 in x-z, |y| <= 0.05
extern Vector* stars2;             // bright stars, same disc
extern Vector* colors;             // bright star colours: red, green 0.9..1, blue 1
extern const int greetingstars[GREETING_SLOTS];     // index into stars each greeting hangs at
extern const char* const greetings[GREETING_SLOTS]; // caption key of each greeting slot

void galaksi_init();               // reseeds 1699, then 49400 random draws
void galaksi(float t);
void galaksi_free();
