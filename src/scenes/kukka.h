// kukka.h: the flowers scene — a meadow of 500 flowers that bloom and close in a
// wave while the camera circles above (build, draw at progress t in [0, 1], release).
#pragma once

#include "math/matrix.h"
#include "math/vector.h"

// One flower: a stem, a tilted ring of curved petals with drawn edges, and stamens.
class Flower {
public:
    Vector position;      // centre of the head; y is 0
    Vector color;         // petal colour (r, g, b); stays (0, 0, 0) for colour class 5
    Vector rotation;      // tilt of the petal ring, radians, each in [−0.5, 0.5)
    int petalCount = 0;
    float petalLength = 0;   // horizontal reach of a petal tip, before scaling
    float petalSpread = 0;   // radians between a petal's axis and its edge controls
    float edgeBulge = 0;     // length factor of the two edge control points
    float veinBulge = 0;     // length factor of the vein control point
    float veinDip = 0;       // how far the vein control point is pulled down
    float petalHeight = 0;   // height of a petal tip above the centre, before scaling
    float startTime = 0;     // scene progress where the flower starts to grow
    float endTime = 0;       // scene progress where it has closed again
    float* petalAlpha = nullptr;   // petalCount opacity factors, 0.9 to 1.1
    float* petalScale = nullptr;   // petalCount size factors, 0.85 to 1.15
    int stamenCount = 0;           // 10 to 20 (21 only from a draw of exactly 1.0)
    Vector* stamens = nullptr;     // 2·stamenCount: foot 2j, tip 2j + 1, relative to position

    // Derived by the build from the fields above, so a frame does no trigonometry:
    Matrix tilt;                   // makeRotation(rotation.x, rotation.y, rotation.z)
    Vector* petalFrame = nullptr;  // 4 per petal: unscaled tip, then the (sin, ·, cos)
                                   // directions of the left edge, the vein and the right edge
    float reach = 0;               // bound on how far petals and stamens get from position

    // Draws the flower at its own progress growth (0..1) with the scene opacity alpha.
    void draw(float growth, float alpha);
};

const int FLOWER_COUNT = 500;
extern Flower* kukat;   // FLOWER_COUNT flowers; flower i blooms over progress i/500 .. i/500 + 0.12

void kukka_init();
void kukka(float t);
void kukka_free();
