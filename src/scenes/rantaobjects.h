// rantaobjects.h: the shore's houses, gadgets and searchlights.
//
// Plain value classes, filled in place by ranta_init and immutable afterwards.
// Each draw takes the scene progress t (0..1) and the scene fade s, works in
// world coordinates under the scene's camera and leaves the modelview alone.
#pragma once

#include "math/vector.h"

// A house that rises layer by layer: two walls of up to 130 layers, with an
// antenna on the tall ones.
class Talo {
public:
    Vector position;   // ground point at the centre of the foot
    Vector color;      // wall grey, 0.4..0.7
    float height;      // full height
    float width;       // full width of the square plan
    float startTime;   // progress at which the house starts to rise
    float endTime;     // progress at which it stands at full height
    int stripePeriod;  // every stripePeriod-th layer, from the lowest, is dark

    // Draws the layers reached at t; sets colour and, for tall houses, point size.
    void draw(float t, float s);
};

// A small cube that flies in a straight line and vanishes when it lands.
class Vekotin {
public:
    float startTime;   // progress at which the flight starts
    float endTime;     // progress at which it lands
    Vector from;       // start of the flight
    Vector to;         // end of the flight
    Vector color;      // grey, 0.5..0.8

    // Draws the cube at its place on the flight; nothing before or after it.
    void draw(float t, float s);
};

// A beam of white light from a point on the ground, sweeping round.
class Valonheitin {
public:
    Vector position;   // source of the beam
    float startTime;   // progress at which the light starts to come on
    float endTime;     // progress at which it is fully on
    float speed;       // radians of heading per unit of progress
    float length;      // scale of the beam

    // Draws the beam additively; leaves blend (SRC_ALPHA, ONE), depth test and mask on.
    void draw(float t, float s);
};
