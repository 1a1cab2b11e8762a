// faces: draws the two 128×128 face pictures of the humans scene with a small
// signed-distance-field renderer and writes them, packed 4 bits per pixel, as C++ source.
//
//   faces OUT.cpp [PREVIEW.png]
//
// Front views lit from the upper left on a near-black ground: the first an adult with
// hair, the second a bald infant. Every shape and light is a parameter below.
// Packed format: two pixels per byte, high nibble first, top row first; a nibble n
// shows grey 255 - 16n, so n = 15 is the near-black ground.
#include "render/content_check.h"
#include "shell/screenshot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct V3 {
    double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(V3 a) { return std::sqrt(dot(a, a)); }
V3 normalize(V3 a) { return a * (1.0 / length(a)); }
double clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }

// Distance bounds of the shapes (all in picture units: the frame spans -1.05..1.05).
double sphere(V3 p, V3 c, double r) { return length(p - c) - r; }

// A close bound for an ellipsoid with radii r, good near its surface.
double ellipsoid(V3 p, V3 c, V3 r)
{
    V3 q = p - c;
    V3 a = {q.x / r.x, q.y / r.y, q.z / r.z};
    V3 b = {q.x / (r.x * r.x), q.y / (r.y * r.y), q.z / (r.z * r.z)};
    double k0 = length(a), k1 = length(b);
    return k1 > 1e-12 ? k0 * (k0 - 1.0) / k1 : -std::min(r.x, std::min(r.y, r.z));
}

double capsule(V3 p, V3 a, V3 b, double r)
{
    V3 pa = p - a, ba = b - a;
    double h = clamp01(dot(pa, ba) / dot(ba, ba));
    return length(pa - ba * h) - r;
}

// Union and carving with a rounded seam k wide.
double smin(double a, double b, double k)
{
    double h = clamp01(0.5 + 0.5 * (b - a) / k);
    return b + (a - b) * h - k * h * (1.0 - h);
}
double smax(double a, double b, double k) { return -smin(-a, -b, k); }

// What a surface point is made of: how much light it sends back.
enum Material { Skin, Lip, Brow, EyeWhite, Hair };

struct Hit {
    double d;
    Material m;
};

void take(Hit& h, double d, Material m)
{
    if (d < h.d) h = {d, m};
}

// Mirror x so paired features are written once.
V3 mirror(V3 p) { return {std::fabs(p.x), p.y, p.z}; }

// Hair is combed out from the crown: strands run along rays from a point above the forehead.
double strand_angle(V3 p) { return std::atan2(p.x + 0.12, 0.95 - p.y); }

Hit adult(V3 p)
{
    V3 s = mirror(p);
    double head = ellipsoid(p, {0, 0.08, 0}, {0.5, 0.66, 0.56});
    head = smin(head, ellipsoid(p, {0, -0.28, 0.1}, {0.38, 0.42, 0.46}), 0.14);      // jaw and chin
    head = smin(head, ellipsoid(s, {0.2, -0.12, 0.3}, {0.17, 0.15, 0.18}), 0.12);    // cheekbones
    head = smin(head, capsule(p, {0, -0.55, -0.12}, {0, -1.3, -0.12}, 0.27), 0.12);  // neck
    head = smin(head, ellipsoid(p, {0, -1.32, -0.2}, {0.95, 0.32, 0.4}), 0.2);       // shoulders
    head = smax(head, -ellipsoid(s, {0.19, 0.12, 0.5}, {0.14, 0.085, 0.14}), 0.05);  // eye sockets
    head = smin(head, ellipsoid(s, {0.19, 0.155, 0.41}, {0.12, 0.045, 0.1}), 0.02);  // upper lids
    head = smin(head, ellipsoid(s, {0.55, 0.02, -0.02}, {0.07, 0.16, 0.11}), 0.04);  // ears
    head = smin(head, capsule(p, {0, 0.12, 0.5}, {0, -0.1, 0.63}, 0.055), 0.07);     // bridge
    head = smin(head, sphere(p, {0, -0.11, 0.6}, 0.075), 0.05);                      // tip
    head = smin(head, sphere(s, {0.07, -0.14, 0.54}, 0.055), 0.04);                  // nostril wings
    Hit h = {head, Skin};

    double lips = smin(ellipsoid(p, {0, -0.29, 0.52}, {0.14, 0.035, 0.06}),
                       ellipsoid(p, {0, -0.345, 0.51}, {0.125, 0.04, 0.06}), 0.02);
    lips = smax(lips, -ellipsoid(p, {0, -0.315, 0.58}, {0.16, 0.012, 0.08}), 0.01);  // the parting
    take(h, lips, Lip);
    take(h, sphere(s, {0.19, 0.1, 0.38}, 0.1), EyeWhite);
    take(h, capsule(s, {0.08, 0.24, 0.53}, {0.3, 0.25, 0.45}, 0.028), Brow);

    // Hair: a shell over the crown, down the sides to the ears, off the face.
    double hair = ellipsoid(p, {0, 0.17, -0.05}, {0.57, 0.74, 0.63});
    double line = 0.4 - 0.75 * p.x * p.x + 0.3 * std::max(0.0, -p.z);   // hairline height
    line += 0.05 * std::sin(9 * p.x);                                   // an uneven fringe
    hair = smax(hair, line - p.y, 0.05);
    hair += 0.006 * std::sin(strand_angle(p) * 28);                        // locks
    take(h, hair, Hair);
    return h;
}

Hit infant(V3 p)
{
    V3 s = mirror(p);
    double head = ellipsoid(p, {0, 0.08, -0.02}, {0.6, 0.6, 0.58});                  // round crown
    head = smin(head, ellipsoid(p, {0, -0.26, 0.08}, {0.47, 0.36, 0.44}), 0.2);      // small jaw
    head = smin(head, sphere(s, {0.26, -0.2, 0.26}, 0.24), 0.1);                     // round cheeks
    head = smin(head, capsule(p, {0, -0.5, -0.1}, {0, -1.1, -0.1}, 0.3), 0.2);       // short neck
    head = smin(head, ellipsoid(p, {0, -1.2, -0.15}, {0.8, 0.3, 0.38}), 0.25);       // shoulders
    head = smax(head, -ellipsoid(s, {0.19, -0.04, 0.47}, {0.13, 0.08, 0.12}), 0.05);  // eye sockets
    head = smin(head, ellipsoid(s, {0.19, 0.0, 0.4}, {0.11, 0.04, 0.09}), 0.02);     // upper lids
    head = smin(head, ellipsoid(s, {0.57, -0.06, -0.04}, {0.06, 0.12, 0.09}), 0.04);  // ears
    head = smin(head, sphere(p, {0, -0.17, 0.55}, 0.065), 0.06);                     // button nose
    head = smin(head, sphere(s, {0.055, -0.19, 0.51}, 0.045), 0.03);
    Hit h = {head, Skin};

    double lips = smin(ellipsoid(p, {0, -0.32, 0.47}, {0.085, 0.028, 0.05}),
                       ellipsoid(p, {0, -0.365, 0.46}, {0.075, 0.032, 0.05}), 0.02);
    lips = smax(lips, -ellipsoid(p, {0, -0.342, 0.52}, {0.1, 0.006, 0.05}), 0.01);
    take(h, lips, Lip);
    take(h, sphere(s, {0.19, -0.05, 0.37}, 0.095), EyeWhite);
    return h;
}

struct Face {
    Hit (*field)(V3);
    double eye_y;      // height of the pupils
    double eye_x;      // their distance from the middle
    double pupil;      // radius of iris and pupil as seen from the front
};

const Face faces[2] = {
    {adult, 0.1, 0.19, 0.05},
    {infant, -0.05, 0.19, 0.055},
};

// How much light a point of a material sends back.
double albedo(const Face& f, Material m, V3 p)
{
    switch (m) {
    case Skin: return 0.8;
    case Lip: return 0.45;
    case Brow: return 0.18;
    case Hair: return 0.24 + 0.06 * std::sin(strand_angle(p) * 90) * std::sin(strand_angle(p) * 23 + 1);
    case EyeWhite: {
        double dx = std::fabs(p.x) - f.eye_x, dy = p.y - f.eye_y;
        double r = std::sqrt(dx * dx + dy * dy);
        if (r < f.pupil * 0.45) return 0.03;   // pupil
        if (r < f.pupil) return 0.28;          // iris
        return 0.85;
    }
    }
    return 0.8;
}

const V3 KEY = normalize({-0.45, 0.55, 0.75});    // main light, upper left front
const V3 FILL = normalize({0.7, 0.0, 0.7});       // weak light from the right
const double NEAR_Z = 2.0;                        // the orthographic view looks down -z
const double EXPOSURE = 1.05;                     // lets the highlights reach full white

double distance(const Face& f, V3 p) { return f.field(p).d; }

V3 normal(const Face& f, V3 p)
{
    const double e = 1e-4;
    return normalize({distance(f, p + V3{e, 0, 0}) - distance(f, p - V3{e, 0, 0}),
                      distance(f, p + V3{0, e, 0}) - distance(f, p - V3{0, e, 0}),
                      distance(f, p + V3{0, 0, e}) - distance(f, p - V3{0, 0, e})});
}

// Penumbra towards a light: 1 lit, 0 fully shadowed.
double soft_shadow(const Face& f, V3 p, V3 dir)
{
    double lit = 1, t = 0.02;
    for (int i = 0; i < 40 && t < 2; i++) {
        double d = distance(f, p + dir * t);
        lit = std::min(lit, 10 * d / t);
        if (lit < 0.001) return 0;
        t += std::max(0.01, d);
    }
    return clamp01(lit);
}

// Creases darken: compare the field with the distance walked along the normal.
double occlusion(const Face& f, V3 p, V3 n)
{
    double dark = 0, weight = 1;
    for (int i = 1; i <= 5; i++) {
        double h = 0.03 * i;
        dark += weight * (h - distance(f, p + n * h));
        weight *= 0.6;
    }
    return clamp01(1 - 3 * dark);
}

// Brightness 0..1 seen through picture point (x, y); the ground is 0.
double shade(const Face& f, double x, double y)
{
    V3 p = {x, y, NEAR_Z};
    for (int i = 0; i < 200; i++) {
        Hit h = f.field(p);
        if (h.d < 1e-4) {
            V3 n = normal(f, p);
            double key = std::max(0.0, dot(n, KEY)) * soft_shadow(f, p + n * 0.002, KEY);
            double fill = 0.3 * std::max(0.0, dot(n, FILL));
            double rim = 0.15 * std::pow(1 - std::max(0.0, n.z), 3);
            double light = (0.95 * key + fill + 0.08) * occlusion(f, p, n) + rim;
            if (h.m == EyeWhite) {   // a catch-light makes the eyes read as wet
                double glint = std::pow(std::max(0.0, dot(normalize(KEY + V3{0, 0, 1}), n)), 60);
                return clamp01(std::pow(albedo(f, h.m, p) * light, 1 / 2.2) + 0.8 * glint);
            }
            return clamp01(std::pow(albedo(f, h.m, p) * light, 1 / 2.2));
        }
        p.z -= std::max(h.d * 0.8, 1e-4);   // the bounds are not exact distances
        if (p.z < -2) break;
    }
    return 0;
}

// One picture as 16384 nibbles, top row first; 3×3 samples per pixel.
std::vector<int> render(const Face& f)
{
    const double span = 1.05;
    std::vector<int> n(128 * 128);
    for (int row = 0; row < 128; row++)
        for (int col = 0; col < 128; col++) {
            double sum = 0;
            for (int sy = 0; sy < 3; sy++)
                for (int sx = 0; sx < 3; sx++) {
                    double x = ((col + (sx + 0.5) / 3) / 64 - 1) * span;
                    double y = (1 - (row + (sy + 0.5) / 3) / 64) * span;
                    sum += shade(f, x, y);
                }
            double grey = std::min(255.0, EXPOSURE * 255 * sum / 9);
            n[row * 128 + col] = std::min(15, std::max(0, (int)std::lround((255 - grey) / 16)));
        }
    return n;
}

void write_array(std::FILE* out, const char* name, const std::vector<int>& nibbles)
{
    std::vector<unsigned char> packed(8192);
    for (int i = 0; i < 8192; i++) packed[i] = (unsigned char)(nibbles[2 * i] << 4 | nibbles[2 * i + 1]);
    std::fprintf(out, "\nconstexpr unsigned char %s[8192] = {\n", name);
    for (int i = 0; i < 8192; i++) {
        std::fprintf(out, "%s0x%02x,", i % 16 ? " " : "    ", packed[i]);
        if (i % 16 == 15) std::fprintf(out, "\n");
    }
    std::fprintf(out, "};\n");
    // A shortened list would compile, zero-filled: the sum catches that and any changed byte.
    std::fprintf(out, "static_assert(content_sum(%s, 8192) == 0x%08xu, \"%s: not what tools/faces wrote\");\n", name,
                 content_sum(packed.data(), packed.size()), name);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: faces OUT.cpp [PREVIEW.png]\n");
        return 2;
    }
    std::vector<int> pictures[2] = {render(faces[0]), render(faces[1])};

    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::fprintf(stderr, "faces: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// faces.cpp: generated by tools/faces (signed-distance faces, 16 grey levels);\n"
                 "// change the shapes there and rebuild, not this file.\n"
                 "//\n"
                 "// 128×128 pixels, two per byte (high nibble first), top row first; nibble n is\n"
                 "// grey 255 - 16n. vauvadata: adult with hair; vauvadata2: bald infant.\n"
                 "#include \"render/content_check.h\"\n"
                 "#include \"render/texture.h\"\n");
    write_array(out, "vauvadata", pictures[0]);
    write_array(out, "vauvadata2", pictures[1]);
    if (std::fclose(out) != 0) return 1;

    if (argc == 3) {   // both faces side by side, each pixel drawn 2×2
        const int w = 2 * 256 + 8, h = 256;
        std::vector<unsigned char> rgb((size_t)w * h * 3, 128);   // grey between the two
        for (int k = 0; k < 2; k++)
            for (int y = 0; y < h; y++)
                for (int x = 0; x < 256; x++) {
                    unsigned char g = (unsigned char)(255 - 16 * pictures[k][(y / 2) * 128 + x / 2]);
                    unsigned char* px = &rgb[((size_t)y * w + k * (256 + 8) + x) * 3];
                    px[0] = px[1] = px[2] = g;
                }
        std::string error;
        if (!write_png(argv[2], w, h, rgb.data(), error)) {
            std::fprintf(stderr, "faces: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
    }
    return 0;
}
