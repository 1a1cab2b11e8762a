// life.cpp: life. A wrapping cellular automaton seen as an approaching, turning
// sheet: each living cell a small black (or wavy green) ring with a spiral of dark green points,
// the population pulsing once per generation; a new generation every 1/16 of the scene.
#include "scenes/life.h"

#include "math/matikka.h"
#include "math/stuff.h"
#include "render/view.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

const int LIFE_CELLS = LIFE_W * LIFE_H;
const float GENERATION = 0.0625f;   // progress between generation steps

unsigned char* life1 = nullptr;
unsigned char* life2 = nullptr;
static unsigned char* active = nullptr;   // grid drawn: the one last written
bool filterfrom1to2 = true;
float lifeframestart = 0;
float lifecurrentframepassed = 0;

void life_init()
{
    life1 = new unsigned char[LIFE_CELLS];
    life2 = new unsigned char[LIFE_CELLS];
    active = life2;
    // The program builds once, so this matches the load-time values; a rebuild starts afresh.
    filterfrom1to2 = true;
    lifeframestart = 0;
    lifecurrentframepassed = 0;
    setSeed(15010);
    for (int i = 0; i < LIFE_CELLS; i++) {
        life2[i] = 0;
        life1[i] = (int)(3.0 * randFloat()) == 0 ? 1 : 0;
    }
}

LifeState life_save()
{
    LifeState s;
    std::memcpy(s.grid1, life1, sizeof s.grid1);
    std::memcpy(s.grid2, life2, sizeof s.grid2);
    s.active2 = active == life2;
    s.filterfrom1to2 = filterfrom1to2;
    s.lifeframestart = lifeframestart;
    s.lifecurrentframepassed = lifecurrentframepassed;
    return s;
}

void life_restore(const LifeState& s)
{
    std::memcpy(life1, s.grid1, sizeof s.grid1);
    std::memcpy(life2, s.grid2, sizeof s.grid2);
    active = s.active2 ? life2 : life1;
    filterfrom1to2 = s.filterfrom1to2;
    lifeframestart = s.lifeframestart;
    lifecurrentframepassed = s.lifecurrentframepassed;
}

const unsigned char* life_active()
{
    return active;
}

unsigned char lifesafeget(const unsigned char* grid, int x, int y)
{
    if (x < 0) x += LIFE_W;
    if (y < 0) y += LIFE_H;
    x %= LIFE_W;
    y %= LIFE_H;
    return grid[x + LIFE_W * y];
}

void lifefilter(const unsigned char* source, unsigned char* destination)
{
    for (int y = 0; y < LIFE_H; y++) {
        for (int x = 0; x < LIFE_W; x++) {
            int s = 0;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) s += lifesafeget(source, x + dx, y + dy);
            unsigned char& out = destination[y * LIFE_W + x];
            bool alive = source[y * LIFE_W + x] != 0;
            // s counts the cell itself: alive lives on with 1 or 2 neighbours, dead is born
            // with 3, and with 2 the destination keeps what it held (two generations back).
            if (s == 3 || (s == 2 && alive))
                out = 1;
            else if (s != 2)
                out = 0;
        }
    }
}

void life_advance(float t)
{
    float d = t - lifeframestart;
    lifecurrentframepassed = d;
    if (d > GENERATION) {
        // At most one step per frame, taken at the frame's t rather than the ideal multiple.
        lifeframestart = t;
        lifecurrentframepassed = d - GENERATION;
        if (filterfrom1to2) {
            lifefilter(life1, life2);
            active = life2;
        } else {
            lifefilter(life2, life1);
            active = life1;
        }
        filterfrom1to2 = !filterfrom1to2;
    }
}

// Offsets from a cell's position that every cell of a frame shares (they depend on t, the
// pulse and the ring's wave number only): the 20 spiral points and the rings, 10 vertices for
// a black cell, 32 for a green one of each wave number.
static const int GREEN_WAVES = 66;
static float offsets_t = -1, offsets_pulse = -1;   // the frame the offsets below were made for
static Vector spiral[20];
static Vector blackring[10];
static Vector greenring[GREEN_WAVES][32];
static bool greenready[GREEN_WAVES];

// Ring of n vertices with wave number waves at radius r; the last vertex meets the first.
static void ring_offsets(int n, int waves, float r, float t, Vector* out)
{
    double step = (double)PI2 / (n - 1);
    float phi = 0;
    for (int k = 0; k < n; k++) {
        double wobble = 1.0 + std::sin((1.0 + t) * waves * (double)PI2 * k / (n - 1));
        out[k] = Vector((float)std::sin((double)phi), (float)std::cos((double)phi), 0) * r * (float)wobble;
        phi = (float)((double)phi + step);
    }
}

static void frame_offsets(float pulse, float t)
{
    if (t == offsets_t && pulse == offsets_pulse) return;
    offsets_t = t;
    offsets_pulse = pulse;
    for (int k = 0; k < 20; k++) {
        float alpha_k = (float)(6.0 * t + (double)(float)(18.0 * k / 20.0));
        float reach = (float)(k / 20.0 * pulse * 0.4);
        spiral[k] = Vector((float)std::sin((double)alpha_k), (float)std::cos((double)alpha_k), 0) * reach;
    }
    ring_offsets(10, 0, (float)((double)pulse * 0.07), t, blackring);
    for (int w = 0; w < GREEN_WAVES; w++) greenready[w] = false;
}

void lifeotus(int x, int y, float pulse, float t, float fade, Vector& pos)
{
    frame_offsets(pulse, t);

    float alpha = (float)((double)fade * pulse * 0.7);
    int n;
    const Vector* ring;
    if ((161179 * x + 14519 * y) % 5 == 0) {
        glColor4f(0.04f, 0.3f, 0.1f, alpha);
        n = 32;
        int waves = (x + 99 * y + 15 * x * y) % 66;
        if (!greenready[waves]) {
            ring_offsets(32, waves, (float)((double)pulse * 0.07), t, greenring[waves]);
            greenready[waves] = true;
        }
        ring = greenring[waves];
    } else {
        glColor4f(0, 0, 0, alpha);
        n = 10;
        ring = blackring;
    }

    // (x y)^6 wraps in 32 bits as a signed value: a fixed pseudo-random direction per cell.
    unsigned int xy = (unsigned int)(x * y);
    unsigned int h6 = xy * xy * xy * xy * xy * xy;
    double theta = (double)(int)h6 / 10000.0;
    double jx = std::sin((double)(float)theta);
    double jy = std::cos(theta);
    pos.x = (float)((double)pos.x + (float)jx * 0.02 * t);
    pos.y = (float)((double)pos.y + (float)jy * 0.02 * t);

    // Immediate mode on purpose: the spiral's colour is set inside glBegin, so the GL carries
    // a colour per vertex into the following rings; from vertex arrays a few pixels come out
    // one level different.
    glBegin(GL_LINE_STRIP);
    for (int k = 0; k < n; k++) {
        Vector v = pos + ring[k];
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();

    point_size(1.5f);
    glBegin(GL_POINTS);
    glColor4f(0.02f, 0.2f, 0.07f, alpha);
    for (int k = 0; k < 20; k++) {
        Vector v = pos + spiral[k];
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
}

void life(float t)
{
    life_advance(t);

    float fade = calcSaturate(t, 0, 1, 5);
    float approach = (float)(1.0 - std::cos(0.5 * PI * t));
    glLoadIdentity();
    glTranslatef(0, 0, (float)(3.5 * approach - 8.0));
    glRotatef((float)(30.0 * t), -0.5f, 0.2f, 0.4f);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    float pulse = calcSaturate(lifecurrentframepassed, 0, GENERATION, 2);

    // The jitter each cell adds to v carries along its row and, in y, down the whole frame.
    Vector v(-4.0f, -3.2f, 0);
    for (int y = 0; y < LIFE_H; y++) {
        v.x = -4.0f;
        for (int x = 0; x < LIFE_W; x++) {
            if (active[y * LIFE_W + x] != 0) lifeotus(x, y, pulse, t, fade, v);
            v.x = (float)((double)v.x + 0.16);
        }
        v.y = (float)((double)v.y + 0.16);
    }
}

void life_free()
{
    delete[] life1;
    delete[] life2;
    life1 = life2 = nullptr;
    active = nullptr;
}
