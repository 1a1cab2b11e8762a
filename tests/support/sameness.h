// sameness.h: whether two pictures of one moment look the same to a viewer.
// Pure: compares RGB bytes, no GL.
//
// Changing only how vertices reach the software rasteriser moves an edge pixel by
// one, shifts blended or anti-aliased edges and blended areas by a few levels, and
// blends the join pixel of a split line strip twice: the jellyfish drawn call by
// call and from arrays differ in at most 3 pixels by more than 8 levels, of which
// at most 2 lie outside the other picture's neighbourhood, by at most 16 levels
// (30 times between 169 and 177.7 s). One 60 Hz frame later changes about 7500
// pixels, of which about 500 are unexplained.
#pragma once

#include "support/picture.h"

#include <string>

// Levels (0-255) a channel may lie outside the range of the other picture's 3x3
// neighbourhood and still count as explained by it.
const int SAMENESS_TOLERANCE = 8;
// Unexplained pixels allowed: isolated rounding, never a 3x3 sprite.
const int SAMENESS_UNEXPLAINED_LIMIT = 4;
// Levels by which even an allowed unexplained pixel may lie outside the range.
const int SAMENESS_EXCESS_LIMIT = 24;
// A pixel differing by more than this many levels in some channel is "changed".
const int SAMENESS_CHANGED_LEVEL = 8;
// Changed pixels allowed in pictures that look the same (rounding at edges).
const int SAMENESS_CHANGED_LIMIT = 50;

struct Sameness {
    int changed = 0;       // pixels differing by more than SAMENESS_CHANGED_LEVEL
    int unexplained = 0;   // pixels outside the other picture's neighbourhood by more than SAMENESS_TOLERANCE
    int excess = 0;        // most levels any pixel lies outside the other's neighbourhood
    int max = 0;           // largest difference of one channel at one pixel, levels
};

// Compares two pictures; pictures of different sizes differ everywhere.
// Symmetric: compare_pictures(a, b) equals compare_pictures(b, a).
Sameness compare_pictures(const Picture& a, const Picture& b);
// Whether the measure says a viewer sees the same picture.
bool looks_same(const Sameness& s);
// One line, e.g. "changed 3 px, unexplained 2 px (by up to 16), max 22".
std::string summary(const Sameness& s);
// Whether s is worse than t: more unexplained, then more changed, larger excess, larger max.
bool worse(const Sameness& s, const Sameness& t);
