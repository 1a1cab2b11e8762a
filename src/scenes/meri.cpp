// meri.cpp: the sea floor — link web, 3000 swaying water plants, rising bubbles;
// the view tips over in the last eighth (overlapping life and the jellyfish).
#include "scenes/meri.h"

#include "math/matikka.h"
#include "math/stuff.h"
#include "render/primitives.h"
#include "render/texture.h"
#include "render/view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <vector>

const int FLOOR_POINTS = 2000;
const int PLANTS = 3000;
const int BUBBLES = 500;
const int PLANT_VERTICES = 10;   // line-strip points per plant

Vector* merenpohjavertices = nullptr;
int (*merenpohjaindices)[2] = nullptr;
Vector* kasvipos = nullptr;
Vector* kuplastartpos = nullptr;
float* kuplastart = nullptr;
float* kuplaend = nullptr;

static float* kasvileveys = nullptr;   // line width of plant i in pixels, 1..2

// Plants are drawn grouped by line width: every width change is a state change and a
// new draw inside the driver, and 3000 of them bound the frame. A group holds the
// plants whose widths agree to 1/256 pixel, the rasteriser's own sub-pixel grid; the
// plants share one colour, so the changed order of their blending shows nowhere.
static const int WIDTH_STEPS = 256;                          // width groups per pixel
static float groupwidth[WIDTH_STEPS + 1];                    // width of each used group, pixels
static int groupstart[WIDTH_STEPS + 2];                      // group g's plants: plantorder[groupstart[g]..]
static int groupcount = 0;                                   // groups in use
static int plantorder[PLANTS];                               // plant indices, by group, each group by index
static GLushort plantsegments[PLANTS * (PLANT_VERTICES - 1) * 2];   // segment ends, in plantorder
static Vector plantpoints[PLANTS * PLANT_VERTICES];          // a frame's plant points, plant by plant
static float plantcolours[PLANTS * PLANT_VERTICES][4];       // and their RGBA
static_assert(PLANTS * PLANT_VERTICES <= 65536, "plant points are indexed by GLushort");

// A point on the disc of radius 7 from two draws: angle, then distance from the centre.
static Vector disc_point(float r1, float r2, float height)
{
    float a = (float)((double)PI2 * r1);
    float rho = (float)(7.0 * r2);
    return Vector((float)(std::sin((double)a) * rho), height, (float)(std::cos((double)a) * rho));
}

// Length of a − b as a Vector difference would give it: each component rounded to float.
static float distance(const Vector& a, const Vector& b)
{
    float dx = (float)((double)a.x - b.x);
    float dy = (float)((double)a.y - b.y);
    float dz = (float)((double)a.z - b.z);
    return (float)std::sqrt(((double)dx * dx + (double)dy * dy) + (double)dz * dz);
}

void meri_links(const Vector* points, int count, int (*pairs)[2])
{
    // Scanning all j in order and keeping the first strictly smaller distance picks the
    // lowest j among the nearest allowed points. The same point is found by walking out
    // from i in x order and stopping once |Δx| alone exceeds the best distance, since a
    // length is never below its rounded x component.
    std::vector<int> order(count);
    std::vector<int> rank(count);
    for (int i = 0; i < count; i++) order[i] = i;
    std::sort(order.begin(), order.end(), [points](int a, int b) {
        return points[a].x < points[b].x || (points[a].x == points[b].x && a < b);
    });
    for (int k = 0; k < count; k++) rank[order[k]] = k;

    for (int i = 0; i < count; i++) {
        const Vector& p = points[i];
        float best = 1000000.0f;
        int bestindex = 0;
        for (int dir = -1; dir <= 1; dir += 2) {
            for (int k = rank[i] + dir; k >= 0 && k < count; k += dir) {
                int j = order[k];
                if (std::fabs((float)((double)p.x - points[j].x)) > best) break;
                if (pairs[j][1] == i) continue;
                float d = distance(p, points[j]);
                if (d < best || (d == best && d != 1000000.0f && j < bestindex)) {
                    best = d;
                    bestindex = j;
                }
            }
        }
        pairs[i][0] = i;
        pairs[i][1] = bestindex;
    }
}

void meri_init()
{
    merenpohjavertices = new Vector[FLOOR_POINTS];
    merenpohjaindices = new int[FLOOR_POINTS][2];
    kasvipos = new Vector[PLANTS];
    kuplastartpos = new Vector[BUBBLES];
    kuplastart = new float[BUBBLES];
    kuplaend = new float[BUBBLES];
    kasvileveys = new float[PLANTS];

    for (int i = 0; i < FLOOR_POINTS; i++) {
        float r1 = randFloat();
        float r2 = randFloat();
        float r3 = randFloat();
        merenpohjavertices[i] = disc_point(r1, r2, (float)(0.05 * r3));
        merenpohjaindices[i][0] = 0;
        merenpohjaindices[i][1] = 0;
    }
    for (int i = 0; i < PLANTS; i++) {
        float r1 = randFloat();
        float r2 = randFloat();
        kasvipos[i] = disc_point(r1, r2, 0.0f);
        float q = (float)(i / 3000.0);
        kasvileveys[i] = (float)((double)(float)std::sin(17.0 * q) * 0.5 + 1.5);
    }
    for (int i = 0; i < BUBBLES; i++) {
        float r1 = randFloat();
        float r2 = randFloat();
        kuplastartpos[i] = disc_point(r1, r2, 0.0f);
        kuplastart[i] = (float)((double)(float)(i / 500.0) + 0.5);
        kuplaend[i] = (float)((double)kuplastart[i] + 0.2);
    }
    meri_links(merenpohjavertices, FLOOR_POINTS, merenpohjaindices);

    // Stable sort by width step keeps each group in index order, so the plants a
    // frame has grown (indices below m) are a prefix of every group.
    int step[PLANTS];
    for (int i = 0; i < PLANTS; i++) {
        plantorder[i] = i;
        step[i] = (int)std::lround((double)kasvileveys[i] * WIDTH_STEPS);
    }
    std::stable_sort(plantorder, plantorder + PLANTS, [&step](int a, int b) { return step[a] < step[b]; });
    groupcount = 0;
    GLushort* seg = plantsegments;
    for (int k = 0; k < PLANTS; k++) {
        int i = plantorder[k];
        if (k == 0 || step[i] != step[plantorder[k - 1]]) {
            groupwidth[groupcount] = (float)((double)step[i] / WIDTH_STEPS);
            groupstart[groupcount++] = k;
        }
        for (int j = 0; j + 1 < PLANT_VERTICES; j++) {
            *seg++ = (GLushort)(i * PLANT_VERTICES + j);
            *seg++ = (GLushort)(i * PLANT_VERTICES + j + 1);
        }
    }
    groupstart[groupcount] = PLANTS;
}

// Draws plants 0..m-1 from plantpoints and plantcolours, one call per width group.
static void draw_plants(int m)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vector), &plantpoints[0].x);
    glColorPointer(4, GL_FLOAT, 0, plantcolours);
    const int perplant = (PLANT_VERTICES - 1) * 2;
    for (int g = 0; g < groupcount; g++) {
        const int* first = plantorder + groupstart[g];
        const int* last = plantorder + groupstart[g + 1];
        int grown = (int)(std::lower_bound(first, last, m) - first);
        if (grown == 0) continue;
        line_width(groupwidth[g]);
        glDrawElements(GL_LINES, grown * perplant, GL_UNSIGNED_SHORT, plantsegments + groupstart[g] * perplant);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glColor4fv(plantcolours[m * PLANT_VERTICES - 1]);   // the colour a last glColor would leave
}

void meri(float t)
{
    float fade = calcSaturate(t, 0, 1, 4);

    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Camera: circles with w; R tips the world over near the end (below 1° until t ≈ 0.87).
    float w = (float)(5.0 * t);
    float tip = (float)(180.0 * (double)(float)std::pow((double)t, 37.0));
    double sw = std::sin((double)w), cw = std::cos((double)w);
    glRotatef(tip, -0.01f, 0, 0);
    gluLookAt(1.5 * sw, 1.2 * cw + 2.0, 1.5 * cw - 4.0 - 2.0 * t,
              0.0, 1.0 - 0.5 * t, 0.0,
              0.0, 1.0, 0.0);
    glRotatef(tip, 0, 1, -0.9f);

    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);

    // Floor web, complete from t = 0.1.
    int n = (int)(2000.0 * calcPosFloat(t, 0, 0.1f));
    glColor4f(0, 0, 0, (float)(fade * 0.4));
    glBegin(GL_LINES);
    for (int i = 0; i < n; i++) {
        glVertex3fv(&merenpohjavertices[merenpohjaindices[i][0]].x);
        glVertex3fv(&merenpohjavertices[merenpohjaindices[i][1]].x);
    }
    glEnd();

    // Plants. The side wobble of step j depends only on t, so it is shared by all plants.
    float wobblex[PLANT_VERTICES], wobblez[PLANT_VERTICES], fadeu[PLANT_VERTICES];
    for (int j = 0; j < PLANT_VERTICES; j++) {
        float u = (float)(j / 10.0);
        float v = (float)((double)u * t);
        wobblex[j] = (float)(0.01 * std::sin(17.0 * v));
        wobblez[j] = (float)(0.01 * std::cos(11.0 * v));
        fadeu[j] = u;
    }
    int m = (int)(3000.0 * calcPosFloat(t, 0.3f, 0.6f));
    for (int i = 0; i < m; i++) {
        float q = (float)(i / 3000.0);
        float g = calcPosFloat((float)(t - 0.3), (float)(0.3 * q), (float)(0.3 * q + 0.3));
        float s = (float)(0.01 * std::sin(17.0 * q + 4.0 * (double)PI * t));
        float rise = (float)((0.04 * q + 0.07) * g);
        Vector sway(s, 0, s);
        Vector p = kasvipos[i];
        for (int j = 0; j < PLANT_VERTICES; j++) {
            float* c = plantcolours[i * PLANT_VERTICES + j];
            c[0] = 0;
            c[1] = 0.3f;
            c[2] = 0;
            c[3] = (float)((1.0 - fadeu[j]) * fade * 0.7 * g);
            plantpoints[i * PLANT_VERTICES + j] = p;
            p += Vector(wobblex[j], rise, wobblez[j]);
            p += sway;
        }
    }
    if (m > 0) draw_plants(m);

    // Bubbles: ring sprites rising 3 units, depth-tested against each other.
    glEnable(GL_DEPTH_TEST);
    Vector right, up, forward;
    antiRotate(&right, &up, &forward);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, pallura2->id);
    Vector lift(0, 3, 0);
    for (int i = 0; i < BUBBLES; i++) {
        float a = calcSaturate(t, kuplastart[i], kuplaend[i], 4);
        if (a == 0) continue;
        float k = calcPosFloat(t, kuplastart[i], kuplaend[i]);
        Vector& start = kuplastartpos[i];
        Vector pos = start * (float)(1.0 - k) + (start + lift) * k;
        glColor4f(0, 0, 0, (float)(fade * 0.8 * a));
        billboard(pos, right, up, forward, 0.04f);
    }

    line_width(1);
}

void meri_free()
{
    delete[] merenpohjavertices;
    delete[] merenpohjaindices;
    delete[] kasvipos;
    delete[] kuplastart;
    delete[] kuplaend;
    delete[] kuplastartpos;
    delete[] kasvileveys;
    merenpohjavertices = nullptr;
    merenpohjaindices = nullptr;
    kasvipos = nullptr;
    kuplastart = nullptr;
    kuplaend = nullptr;
    kuplastartpos = nullptr;
    kasvileveys = nullptr;
}
