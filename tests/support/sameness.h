// sameness.h: whether two pictures of one moment look the same to a viewer who
// flips between them at a normal viewing distance. Pure: compares RGB bytes, no GL.
//
// One measure, three views of the difference:
// - visible: pixels where the two pictures, each blurred by the 3x3 binomial
//   kernel (1 2 1 by 1 2 1, what a viewer resolves of a 640x480 picture), differ by
//   more than SAMENESS_VISIBLE_LEVEL in some channel. A single edge pixel off by
//   40 levels is off by 10 after the blur; a line shifted or widened along its
//   length, an object moved, are off by half their contrast or more.
// - block: the largest mean difference of one channel over any 16x16 window,
//   signed: an object tinted by a few levels, which no single pixel shows.
//   An edge that moves gains on one side what it loses on the other.
// - unexplained: pixels lying more than SAMENESS_TOLERANCE levels outside the
//   range of the other picture's 3x3 neighbourhood (either way round), and the
//   most levels any pixel lies outside it: a small sprite gone, a speck added.
//   Those with an unexplained neighbour are counted apart ("clustered"): two or
//   more together make a small object, while a lone pixel is a shape's edge
//   crossing one pixel centre more or less, and only a strong one reads as a speck.
// looks_same() holds the three against one of two sets of limits (Tolerance).
#pragma once

#include "support/picture.h"

#include <climits>
#include <string>

// Levels (0-255) by which the blurred pictures may differ at a pixel before it counts as visible.
const int SAMENESS_VISIBLE_LEVEL = 8;
// Side of the square window over which block means are taken, pixels.
const int SAMENESS_BLOCK = 16;
// Levels a channel may lie outside the range of the other picture's 3x3
// neighbourhood and still count as explained by it.
const int SAMENESS_TOLERANCE = 8;

// Two tolerances of the one measure, set from the gap between pictures that must
// pass and pictures that must fail (tests/reference/sameness_test.cpp prints them).
//
// The same rasteriser (llvmpipe against llvmpipe: reference frames, quick seek,
// captures, shots, the scaled window). Worst passing: every reference frame
// against this build's --frame, visible 1 px, block 0.27, unexplained 2 (by 16)
// (187.5 s); the jellyfish drawn call by call, visible 0, block 0.22, unexplained
// 2 (by 16); a 3x3 sprite moved one pixel, visible 30, block 2.52; the whole
// picture two levels darker, block 2.00. Closest failing: every fourth big bang
// point erased, visible 630 (unexplained 196); the next frame where the picture
// moves, visible 1568 at 170.8 s, 22456 or more elsewhere; an outline one pixel
// wider, visible 3880 or more; one jellyfish 16 levels darker, block 16; a 3x3
// sprite erased, block 7.56 and unexplained 9; a speck, 1 px but by 215 levels.
const int SAME_VISIBLE_LIMIT = 128;       // pixels
const double SAME_BLOCK_LIMIT = 4.0;      // levels
const int SAME_CLUSTERED_LIMIT = 4;       // pixels with an unexplained neighbour: never a 3x3 sprite
const int SAME_CLUSTERED_EXCESS_LIMIT = 24;   // levels such a pixel may lie outside
// Lone unexplained pixels: a coarser or finer sampling of a curved outline moves
// single pixels of its edge (the jellyfish's bells with every other ring: up to
// 15, by up to 42 levels), which no viewer finds at normal distance; a lone pixel
// further out than 48 levels, about a fifth of the range, is a speck on its own.
const int SAME_UNEXPLAINED_LIMIT = 32;    // pixels, lone and clustered
const int SAME_EXCESS_LIMIT = 48;         // levels: a one-pixel speck of 215 lies further out
// Another rasteriser: the browser (SwiftShader under our WebGL layer), the layer
// on this driver, a picture drawn at twice the size and halved. Every smoothed
// edge differs a little, and the differences add up where lines are dense, so
// the same limits cannot hold. Worst passing: the browser's stills of the page
// test, visible 7182 and block 15.5 (118 s: the cells' outlines come out a
// shade bolder), unexplained 2090; the layer's GL fixtures, visible 1149, block
// 12.8; 1280x960 halved, visible 2610, block 8.5 (50 s). Closest failing: the
// browser's still against the native frame 1/60 s later where the picture
// moves, visible 22430 (152 s). Unexplained pixels cannot tell the two apart
// (2090 passing, 1007 failing at 229 s), so they are not limited; the block
// limit stands at 1.5 times the worst passing. At this tolerance a sprite or a
// few points erased, an outline one pixel wider, a tint of 16 levels over less
// than 12000 pixels pass: only the same rasteriser's pictures can show them.
const int OTHER_VISIBLE_LIMIT = 12000;    // pixels
const double OTHER_BLOCK_LIMIT = 24.0;    // levels
const int OTHER_UNEXPLAINED_LIMIT = INT_MAX;
const int OTHER_EXCESS_LIMIT = 255;
const int OTHER_CLUSTERED_LIMIT = INT_MAX;
const int OTHER_CLUSTERED_EXCESS_LIMIT = 255;

enum class Tolerance { same_rasteriser, other_rasteriser };

struct SamenessLimits {
    int visible;       // pixels of a 640x480 picture, in proportion for other sizes
    double block;      // levels
    int unexplained;   // pixels
    int excess;        // levels
    int clustered;     // pixels
    int clustered_excess;   // levels
};

struct Sameness {
    int visible = 0;       // pixels whose blurred pictures differ by more than SAMENESS_VISIBLE_LEVEL
    double block = 0;      // largest mean difference of one channel over a 16x16 window, levels
    int unexplained = 0;   // pixels outside the other picture's neighbourhood by more than SAMENESS_TOLERANCE
    int excess = 0;        // most levels any pixel lies outside the other's neighbourhood
    int clustered = 0;     // unexplained pixels with an unexplained neighbour
    int clustered_excess = 0;   // most levels such a pixel lies outside the other's neighbourhood
    int max = 0;           // largest difference of one channel at one pixel, levels
    int pixels = 0;        // the pictures' size, width times height
};

// Compares two pictures; pictures of different sizes differ everywhere.
// Symmetric: compare_pictures(a, b) equals compare_pictures(b, a).
Sameness compare_pictures(const Picture& a, const Picture& b);
// The limits of one tolerance.
const SamenessLimits& sameness_limits(Tolerance t);
// Whether the measure says a viewer sees the same picture.
bool looks_same(const Sameness& s, Tolerance t = Tolerance::same_rasteriser);
// One line, e.g. "visible 0 px, block 0.22, unexplained 2 px (by up to 16), clustered 0 px (by up to 0), max 22".
std::string summary(const Sameness& s);
// Whether s is worse than t: more visible, then more unexplained, larger block, excess, max.
bool worse(const Sameness& s, const Sameness& t);
