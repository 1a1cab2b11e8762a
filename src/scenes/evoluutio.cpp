// evoluutio.cpp: life reaches land. Wind streaks blow over a faint bumpy grid; a
// monolith fades in, the ground turns green, red, yellow and white berries spread
// out from the centre, and the view swings away at the end.
#include "scenes/evoluutio.h"

#include "gl/renderer.h"
#include "math/matikka.h"
#include "math/stuff.h"
#include "platform.h"
#include "render/primitives.h"
#include "render/view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

Vector* evogrid = nullptr;
float* evogridalpha = nullptr;
WindStreak* tuuli = nullptr;
Vector* marjapos = nullptr;
Vector* marjacol = nullptr;
float* marjaalpha = nullptr;

static const int GRID_POINTS = EVO_GRID * EVO_GRID;
static Vector groundcorners[GRID_POINTS];   // evogrid lowered 0.005, so the green sits under the lines
static int nextcol[GRID_POINTS];            // index of (row, column + 1 mod 40)
static int nextrow[GRID_POINTS];            // index of (row + 1 mod 40, column)

// Vertex arrays the frame fills and draws: one array call per pass instead of a
// call per vertex. Colours are (r, g, b, a) floats, as glColor4f would store them.
static const int STRIP_VERTICES = 4 * GRID_POINTS;
static Vector strippos[STRIP_VERTICES];       // the grid strip, 4 vertices per point
static float stripalpha[STRIP_VERTICES];      // evogridalpha of each strip vertex
static float stripcol[4 * STRIP_VERTICES];    // rgb fixed; alpha F·weight per frame
static unsigned short groundquads[4 * GRID_POINTS];   // corners of the quads not wholly transparent
static int groundquadcount;                   // quads in groundquads
static float groundcol[4 * GRID_POINTS];      // per grid point; alpha F·weight·A per frame
static Vector windpos[2 * EVO_STREAKS];       // head and tip of each drawn streak
static float windcol[8 * EVO_STREAKS];        // two colours per drawn streak

// One frame's wind streaks, computed on a helper thread (where one pays, see
// evoluutio) while the frame submits the grid, the ground and the monolith,
// and then by the frame's own thread too. The streaks are cut into pieces that
// either thread takes in turn; each piece writes the streaks it draws to its
// own stretch of windpos and windcol, closed up in order once all are done.
constexpr int WIND_PIECES = 32;
struct WindJob {
    float F, W, phase, s;        // fade, wind strength, path phase, field time
    int taken, finished;         // pieces handed out and done; guarded by windlock
    int piece_drawn[WIND_PIECES];
    int drawn;                   // streaks written to windpos/windcol
    float lastalpha;             // alpha of the last streak, drawn or not
};
static WindJob windjob;
static std::thread windthread;
static std::mutex windlock;
static std::condition_variable windwake;
enum WindState { WIND_IDLE, WIND_ASKED, WIND_RUNNING, WIND_QUIT };
static WindState windstate = WIND_IDLE;   // guarded by windlock

static void stop_wind_thread()
{
    if (windthread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(windlock);
            windstate = WIND_QUIT;
        }
        windwake.notify_all();
        windthread.join();
    }
}

// A program that exits without releasing the scene (a test, say) must not leave
// the thread running: destroying a joinable std::thread ends the process badly.
// Declared after the thread, lock and signal, so it is destroyed before them.
static struct WindThreadStop {
    ~WindThreadStop() { stop_wind_thread(); }
} windthreadstop;
static float berrycol[4 * EVO_BERRIES];       // rgb fixed; alpha per frame

// Power of a float in double, rounded to float.
static float powf_d(float base, double exponent)
{
    return (float)std::pow((double)base, exponent);
}

// The first streak of piece p.
static int piece_start(int p)
{
    return (int)((long)EVO_STREAKS * p / WIND_PIECES);
}

// Streak heads and tips of piece p of one frame into its stretch of
// windpos/windcol, leaving out the streaks whose alpha is 0: with the depth
// test off they draw nothing at all.
static void compute_wind_piece(WindJob& j, int p)
{
    const int first = piece_start(p), end = piece_start(p + 1);
    int drawn = first;
    float alpha = 0;
    for (int k = first; k < end; k++) {
        // Each streak wraps from end to start where its weight sin(π·u) is 0.
        float u = (float)((double)k / EVO_STREAKS + j.phase);
        if (u > 1.0f) u -= 1.0f;
        const WindStreak& w = tuuli[k];
        float weight = (float)((double)(float)std::sin((double)PI * u) * j.F * j.W);
        alpha = (float)((double)weight * w.strength * 0.8);
        if (alpha == 0.0f) continue;
        Vector P = lerpVector(w.start, w.end, u);
        windpos[2 * drawn] = P;
        windpos[2 * drawn + 1] = P + tuulifunktio(P, j.s) * 0.01f;
        float* c = &windcol[8 * drawn];
        c[0] = c[4] = w.color.x;
        c[1] = c[5] = w.color.y;
        c[2] = c[6] = w.color.z;
        c[3] = c[7] = alpha;
        drawn++;
    }
    j.piece_drawn[p] = drawn - first;
    if (p == WIND_PIECES - 1) j.lastalpha = alpha;
}

// Takes the job's pieces until none is left.
static void take_wind_pieces(WindJob& j)
{
    std::unique_lock<std::mutex> lock(windlock);
    while (j.taken < WIND_PIECES) {
        const int p = j.taken++;
        lock.unlock();
        compute_wind_piece(j, p);
        lock.lock();
        if (++j.finished == WIND_PIECES) windwake.notify_all();
    }
}

// Closes up the pieces' streaks in order, once all are done.
static void close_wind_pieces(WindJob& j)
{
    int drawn = 0;
    for (int p = 0; p < WIND_PIECES; p++) {
        const int first = piece_start(p), n = j.piece_drawn[p];
        if (drawn != first) {   // down: a forward copy
            std::copy(&windpos[2 * first], &windpos[2 * (first + n)], &windpos[2 * drawn]);
            std::copy(&windcol[8 * first], &windcol[8 * (first + n)], &windcol[8 * drawn]);
        }
        drawn += n;
    }
    j.drawn = drawn;
}

static void wind_worker()
{
    std::unique_lock<std::mutex> lock(windlock);
    for (;;) {
        windwake.wait(lock, [] { return windstate == WIND_ASKED || windstate == WIND_QUIT; });
        if (windstate == WIND_QUIT) return;
        windstate = WIND_RUNNING;
        lock.unlock();
        take_wind_pieces(windjob);
        lock.lock();
        windstate = WIND_IDLE;
        windwake.notify_all();
    }
}

void evoluutio_init()
{
    evogrid = new Vector[GRID_POINTS];
    evogridalpha = new float[GRID_POINTS];
    tuuli = new WindStreak[EVO_STREAKS];
    marjapos = new Vector[EVO_BERRIES];
    marjacol = new Vector[EVO_BERRIES];
    marjaalpha = new float[EVO_BERRIES];

    setSeed(115);

    const float rim = Vector(20, 0, 0).length();
    for (int i = 0; i < EVO_GRID; i++) {
        for (int j = 0; j < EVO_GRID; j++) {
            int n = EVO_GRID * i + j;
            float r = randFloat();
            Vector v((float)(j - 20), (float)(0.1 * r), (float)(i - 20));
            evogrid[n] = v * 0.3f;
            // Single-precision length: whether a point on the rim takes the second
            // draw depends on its bump height, and the whole sequence after it too.
            float d = v.length();
            if (d <= rim) {
                float r2 = randFloat();
                float f = powf_d((float)(1.0 - (double)d / rim), 2.0);
                evogridalpha[n] = (float)((0.7 * r2 + 0.5) * f);
            } else {
                evogridalpha[n] = 0.0f;
            }
            nextcol[n] = EVO_GRID * i + (j + 1) % EVO_GRID;
            nextrow[n] = EVO_GRID * ((i + 1) % EVO_GRID) + j;
            groundcorners[n] = evogrid[n] - Vector(0, 0.005f, 0);
        }
    }

    for (int k = 0; k < EVO_STREAKS; k++) {
        const bool special = k == 0;
        const float w = special ? 0.4f : 7.0f;
        const float h = special ? 0.5f : 3.5f;
        float r1 = randFloat();
        float r2 = randFloat();
        float x = (float)(((double)r1 - 0.5) * w);
        float y = (float)std::fabs(((double)r2 - 0.5) * h);
        float R = Vector((float)(w / 2.0), 0, 0).length();
        float e = Vector(x, y, 0).length();
        float f = e <= R ? powf_d((float)(1.0 - (double)e / R), 2.0) : 0.0f;
        float r3 = randFloat();
        float g = powf_d(f, (double)0.30000001f);
        WindStreak& s = tuuli[k];
        s.strength = (float)((0.5 * r3 + 0.7) * g);
        if (special) {
            s.start = Vector(x, (float)(y + 0.4), -3);
            s.end = Vector(x, (float)(y + 0.4), 0);
        } else {
            s.start = Vector(x, y, 3);
            s.end = Vector(x, y, -3);
        }
        s.color = Vector(0.2f, 0.2f, 0.2f);
    }

    int q = 0;
    for (int n = 0; n < EVO_BERRIES / 6; n++) {
        float h = (float)(6.0 * n / 2000.0);
        float theta = (float)((double)PI2 * randFloat());
        Vector c = Vector((float)std::sin((double)theta), 0, (float)std::cos((double)theta)) * h;
        float a = (float)(1.0 - (double)h / 6.0);
        for (int m = 0; m < 6; m++) {
            float phi = (float)((double)PI2 * m / 6.0);
            float rho = randFloat();
            marjapos[q] = c + Vector((float)std::sin((double)phi), 0, (float)std::cos((double)phi)) * rho * 0.03f;
            int kind = (int)(3.0 * randFloat());
            float rA = randFloat();
            float rB = randFloat();
            float rC = randFloat();
            float red = (float)(0.9 + 0.1 * rC);
            switch (kind) {
            case 0:
                marjacol[q] = Vector(red, (float)(0.15 + 0.1 * rB), (float)(0.07 + 0.1 * rA));
                break;
            case 1:
                marjacol[q] = Vector(red, (float)(0.8 + 0.1 * rB), (float)(0.15 + 0.1 * rA));
                break;
            default:   // 2, and 3 from a draw of exactly 1.0: white
                marjacol[q] = Vector(red, (float)(0.9 + 0.1 * rB), (float)(0.9 + 0.1 * rA));
                break;
            }
            marjaalpha[q] = a;
            q++;
        }
    }

    // Each point's strip vertices: itself, its column neighbour, itself, its row neighbour.
    for (int n = 0; n < GRID_POINTS; n++) {
        const int seq[4] = {n, nextcol[n], n, nextrow[n]};
        for (int v = 0; v < 4; v++) {
            strippos[4 * n + v] = evogrid[seq[v]];
            stripalpha[4 * n + v] = evogridalpha[seq[v]];
            float* c = &stripcol[4 * (4 * n + v)];
            c[0] = 0.2f, c[1] = 0.1f, c[2] = 0.05f;
        }
    }
    // A quad whose four corners all weigh 0 is drawn with alpha 0 everywhere and the
    // depth test off: it changes no pixel and no depth, so it is left out.
    groundquadcount = 0;
    for (int n = 0; n < GRID_POINTS; n++) {
        const int corner[4] = {n, nextcol[n], nextrow[nextcol[n]], nextrow[n]};
        bool seen = false;
        for (int v : corner) seen |= evogridalpha[v] != 0.0f;
        if (!seen) continue;
        for (int v = 0; v < 4; v++) groundquads[4 * groundquadcount + v] = (unsigned short)corner[v];
        groundquadcount++;
    }
    for (int n = 0; n < GRID_POINTS; n++) {
        groundcol[4 * n] = 0.1f, groundcol[4 * n + 1] = 0.3f, groundcol[4 * n + 2] = 0.07f;
    }
    for (int b = 0; b < EVO_BERRIES; b++) {
        berrycol[4 * b] = marjacol[b].x, berrycol[4 * b + 1] = marjacol[b].y, berrycol[4 * b + 2] = marjacol[b].z;
    }

    if (HELPER_THREADS && !windthread.joinable()) {
        windstate = WIND_IDLE;
        windthread = std::thread(wind_worker);
    }
}

Vector tuulifunktio(Vector p, float s)
{
    const double x = p.x, y = p.y, z = p.z;
    const float T = (float)(4.2 * s);
    const double y7 = (float)(7.0 * y);
    const double T3 = (float)(3.0 * T);
    const double T5 = (float)(5.0 * T);   // rounded in x′ only
    return Vector((float)(std::cos(0.7 * (5.0 * x + y7) + T5) + std::sin(6.0 * T + 0.7 * (8.0 * x))),
                  (float)(std::cos(0.7 * (7.0 * x + 5.0 * y + 0.4 * y * z) + T3) +
                          std::sin(4.0 * T + 0.7 * (5.5 * z + 4.0 * y))),
                  (float)(std::cos(3.0 * T + 0.7 * (6.0 * x + y7)) + std::sin(0.7 * (12.0 * y + 11.0 * z) + 5.0 * T)));
}

void evoluutio(float t)
{
    const float F = calcSaturate(t, 0, 1, 10);
    const double T = t;

    glLoadIdentity();
    Vector eye((float)(-0.6 - 2.0 * T), (float)(0.4 + 0.3 * T), (float)(4.0 * T - 5.0));
    const double t3 = (float)(3.0 * T), t2 = (float)(2.0 * T);
    // t^245 keeps the swing under 0.03 units until t = 0.97, then turns the view away.
    Vector swing = Vector((float)std::sin(t3), (float)(0.1 * std::sin(t2)), (float)std::cos(t3)) * 50.0f *
                   (float)std::pow(T, 245.0);
    Vector centre = Vector(0.4f, (float)(0.2 + 0.5 * T), 0) - swing;
    gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, 0, 1, (float)(-0.2 * T));

    const float A = calcPosFloat(t, 0.5f, 0.75f);         // green ground
    const float B = calcPosFloat(t, 0.38f, 0.4f);         // monolith
    const float W = 1.0f - calcPosFloat(t, 0.0f, 0.8f);   // wind
    const float M = calcPosFloat(t, 0.7f, 0.9f);          // berries

    if (W > 0) {
        const float t16 = 16.0f * t;   // exact: a power of two
        std::lock_guard<std::mutex> lock(windlock);
        windjob.F = F;
        windjob.W = W;
        windjob.phase = t16 - (float)(int)t16;
        windjob.s = (float)(6.0 * T);
        windjob.taken = windjob.finished = 0;
        // The helper pays where a core would otherwise wait for work: beside the
        // system's OpenGL, or our CPU renderer drawing on one thread. Where that
        // renderer draws on every core, a helper only takes turns with its
        // threads (the scene's slowest frames came about a tenth later with it),
        // and this thread takes every piece itself.
        if (windthread.joinable() && gl::cpu_threads() < 2) {
            windstate = WIND_ASKED;
            windwake.notify_all();
        }
    }

    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    line_width(1.5f);

    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);

    // One strip: each point's two edges, plus a diagonal into the next point that
    // the falloff leaves nearly invisible (the wrapped edges likewise).
    for (int v = 0; v < STRIP_VERTICES; v++) stripcol[4 * v + 3] = F * stripalpha[v];
    glVertexPointer(3, GL_FLOAT, sizeof(Vector), strippos);
    glColorPointer(4, GL_FLOAT, 0, stripcol);
    draw_smoothed(GL_LINE_STRIP, 0, STRIP_VERTICES);
    glColor4fv(&stripcol[4 * (STRIP_VERTICES - 1)]);

    if (A > 0) {
        for (int n = 0; n < GRID_POINTS; n++) groundcol[4 * n + 3] = (float)((double)F * evogridalpha[n] * A);
        glVertexPointer(3, GL_FLOAT, sizeof(Vector), groundcorners);
        glColorPointer(4, GL_FLOAT, 0, groundcol);
        glDrawElements(GL_QUADS, 4 * groundquadcount, GL_UNSIGNED_SHORT, groundquads);
        glColor4fv(&groundcol[4 * nextrow[GRID_POINTS - 1]]);   // the last corner of the last quad
    }

    if (B > 0) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        monoliitti(Vector(0, -0.007f, 0), F * B, 1);
    }

    if (W > 0) {
        line_width(1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DEPTH_TEST);
        // The pieces the helper has not taken yet, then the one it is on.
        take_wind_pieces(windjob);
        {
            std::unique_lock<std::mutex> lock(windlock);
            windwake.wait(lock, [] { return windjob.finished == WIND_PIECES && windstate != WIND_RUNNING; });
            windstate = WIND_IDLE;   // a helper not woken yet finds nothing asked
        }
        close_wind_pieces(windjob);
        glVertexPointer(3, GL_FLOAT, sizeof(Vector), windpos);
        glColorPointer(4, GL_FLOAT, 0, windcol);
        draw_smoothed(GL_LINES, 0, 2 * windjob.drawn);
        const Vector& last = tuuli[EVO_STREAKS - 1].color;
        glColor4f(last.x, last.y, last.z, windjob.lastalpha);   // the current colour a frame leaves
    }

    if (M > 0) {
        line_width(1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        point_size(3);
        const int shown = (int)((double)M * 2000.0 * 6.0);
        for (int q = 0; q < shown; q++) berrycol[4 * q + 3] = (float)((double)M * marjaalpha[q] * 0.6 * F);
        glVertexPointer(3, GL_FLOAT, sizeof(Vector), marjapos);
        glColorPointer(4, GL_FLOAT, 0, berrycol);
        draw_smoothed(GL_POINTS, 0, shown);
        if (shown > 0) glColor4fv(&berrycol[4 * (shown - 1)]);
    }

    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

void evoluutio_free()
{
    stop_wind_thread();
    delete[] evogrid;
    delete[] evogridalpha;
    delete[] tuuli;
    delete[] marjapos;
    delete[] marjacol;
    delete[] marjaalpha;
    evogrid = nullptr;
    evogridalpha = nullptr;
    tuuli = nullptr;
    marjapos = nullptr;
    marjacol = nullptr;
    marjaalpha = nullptr;
}
