// soundcheck.cpp: renders the module, measures it per scene, prints the figures
// and draws the loudness plot.
#include "soundcheck.h"

#include "plan.h"
#include "score.h"
#include "shell/screenshot.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// Renders the module to samples and turns them, and the loudness measured from them, into figures,
// a fault list and a plot. A Loudness goes through scene_loudness, whose rows feed both
// print_figures and write_loudness_plot, while measure_climb reads it directly. find_faults works
// on the raw interleaved samples instead, and print_faults sorts its results into planned and
// unplanned with fault_planned. The code that joins the plan to the score pairs dynamics[i] with
// sections[i] by index, so both tables must keep the same scene order.
std::vector<float> render_module(const std::vector<char>& bytes, int rate)
{
    std::vector<float> out;
    openmpt_module* mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                                             openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
    // A module that cannot be loaded gives an empty vector; no error text is passed on.
    if (!mod) return out;
    // A repeat count of 0 plays the song once, so the read loop below comes to an end.
    openmpt_module_set_repeat_count(mod, 0);
    std::vector<float> buf(2 * 4096);
    // The call returns frames, not floats, and 0 at the end of the song. A frame is two floats,
    // hence the 2 * n copied from a buffer of 2 * 4096.
    while (size_t n = openmpt_module_read_interleaved_float_stereo(mod, rate, 4096, buf.data()))
        out.insert(out.end(), buf.begin(), buf.begin() + 2 * n);
    openmpt_module_destroy(mod);
    return out;
}

std::vector<SceneLoudness> scene_loudness(const Loudness& l)
{
    const int count = (int)(sizeof sections / sizeof sections[0]);
    std::vector<SceneLoudness> out;
    // Stops at the shorter of the two tables.
    for (int i = 0; i < count && i < (int)(sizeof dynamics / sizeof dynamics[0]); i++) {
        double from = sections[i].start_ms / 1000.0;
        // A scene lasts until the next one starts, and the last until SONG_END_MS: the first row
        // gets 0 to 17.0 s, the last 278.5 to 299.5 s.
        double to = (i + 1 < count ? sections[i + 1].start_ms : SONG_END_MS) / 1000.0;
        // The median counts only 3 s windows wholly inside the scene, so the neighbouring scenes
        // do not leak in. A scene with no such window measures -inf.
        out.push_back({dynamics[i].scene, from, to, (double)dynamics[i].lufs, median_short_term(l, from, to)});
    }
    return out;
}

void print_figures(FILE* out, const Loudness& l, const std::vector<SceneLoudness>& scenes)
{
    std::fprintf(out, "integrated %.1f LUFS, loudness range %.1f LU, true peak %.1f dBTP, sample peak %.3f\n",
                 l.integrated, l.range, l.true_peak, l.sample_peak);
    double loudest = -INFINITY;
    for (const SceneLoudness& s : scenes) loudest = std::max(loudest, s.measured);
    // Windows ending before 3 s are averaged as if silence came first, so the song's very start
    // reads low here.
    std::fprintf(out, "first 10 s: at most %.1f LUFS short-term, %.1f LU under the loudest scene\n",
                 max_short_term(l, 0, 10), loudest - max_short_term(l, 0, 10));
    std::fprintf(out, "%-10s %13s %8s %9s %6s\n", "scene", "window (s)", "planned", "measured", "off");
    for (const SceneLoudness& s : scenes)
        std::fprintf(out, "%-10s %6.1f-%6.1f %8.1f %9.1f %+6.1f\n", s.scene, s.from_s, s.to_s, s.planned, s.measured,
                     s.measured - s.planned);
}

// Second-order Butterworth high-pass (RBJ biquad), one channel.
struct HighPass {
    // The coefficients are already divided by a0; x1, x2 and y1, y2 are the last two inputs and
    // outputs.
    double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    HighPass(double hz, double rate)
    {
        // alpha is sin(w) / 2Q; the Butterworth Q of 1/sqrt(2) makes the divisor sqrt(2).
        const double w = 2 * 3.141592653589793 * hz / rate, alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
        b0 = (1 + c) / 2 / (1 + alpha), b1 = -(1 + c) / (1 + alpha), b2 = b0;
        a1 = -2 * c / (1 + alpha), a2 = (1 - alpha) / (1 + alpha);
    }
    // Each call advances the history, so one instance must see one channel's samples in order,
    // without gaps.
    double operator()(double x)
    {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value is overwritten first; the other way round both slots would hold the
        // newest sample.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// Mean square per window of `hop` frames of both channels high-passed at `hz` (`order` biquads in a row).
static std::vector<double> band_power(const float* stereo, size_t frames, double rate, double hz, int order, size_t hop)
{
    // Stage j of channel ch sits at 2 * j + ch: with order 2, the left channel uses filters 0 and
    // 2, the right 1 and 3.
    std::vector<HighPass> f(2 * order, HighPass(hz, rate));
    // An incomplete window at the end is dropped. hop must be at least 1.
    std::vector<double> power(frames / hop, 0.0);
    for (size_t k = 0; k < power.size(); k++) {
        // The windows adjoin and the filters are not reset between them, so a window edge causes
        // no transient of its own.
        for (size_t i = k * hop; i < (k + 1) * hop; i++)
            for (int ch = 0; ch < 2; ch++) {
                double y = stereo[2 * i + ch];
                for (int j = 0; j < order; j++) y = f[2 * j + ch](y);
                power[k] += y * y;
            }
        power[k] /= 2.0 * hop;
    }
    return power;
}

// The small term turns digital silence into -200 dB instead of -inf, so differences between levels
// stay finite.
static double db(double power) { return 10.0 * std::log10(power + 1e-20); }

// The middle of four values: their median.
static double median4(double a, double b, double c, double d)
{
    // Averaging the middle two means a single odd window among the four cannot pass for a change
    // of level.
    double v[4] = {a, b, c, d};
    std::sort(v, v + 4);
    return (v[1] + v[2]) / 2;
}

std::vector<Fault> find_faults(const float* stereo, size_t frames, double rate)
{
    std::vector<Fault> faults;
    // Dropouts, in 5 ms windows; a fault is reported once per 200 ms.
    const size_t hop = (size_t)std::lround(rate * 0.005);
    // The high-pass keeps bass from looking like level changes: a 50 Hz cycle lasts 20 ms, four of
    // these windows, so its power would swing from one window to the next.
    std::vector<double> level = band_power(stereo, frames, rate, 250.0, 1, hop);
    for (double& v : level) v = db(v);
    const double QUIET = -70.0;   // dBFS: under this there is nothing left to drop out
    // k is the first window after the supposed drop, with four windows (20 ms) needed on each side
    // of it.
    for (size_t k = 4, next = 0; k + 4 <= level.size(); k++) {
        const double before = median4(level[k - 4], level[k - 3], level[k - 2], level[k - 1]);
        const double after = median4(level[k], level[k + 1], level[k + 2], level[k + 3]);
        // The median must fall by more than 10 dB: from -20 dB, -31 is reported and -30 is not.
        if (k < next || before < QUIET || after >= before - 10.0) continue;
        double lowest = after;
        // The depth reported is down to the quietest window in the next 40 (200 ms), not just to
        // the median that triggered it.
        for (size_t j = k; j < std::min(level.size(), k + 40); j++) lowest = std::min(lowest, level[j]);
        faults.push_back({k * hop / rate, false, before - lowest});
        next = k + 40;
    }
    // Ticks, in 1 ms windows against the 10 ms either side (the neighbouring 1 ms left out).
    const size_t tick_hop = (size_t)std::lround(rate * 0.001);
    // Two stages in a row cut the music below 3 kHz steeply, leaving a click's broadband energy to
    // stand out.
    std::vector<double> high = band_power(stereo, frames, rate, 3000.0, 2, tick_hop);
    // Eleven windows are needed on each side: one skipped and ten compared.
    for (size_t k = 11, next = 0; k + 11 < high.size(); k++) {
        double before = 0, after = 0;
        for (size_t j = 2; j <= 11; j++) before += high[k - j], after += high[k + j];
        // Comparing with the louder side spares note onsets: when the sound goes on after k, the
        // later average is about as high as k itself and the excess stays near 0 dB. A tick has to
        // stand out from both sides.
        const double over = db(high[k]) - db(std::max(before, after) / 10);
        // The floor of -100 dB keeps tiny residues in near silence from counting, however far they
        // rise above their surroundings.
        if (k < next || db(high[k]) < -100.0 || over <= 12.0) continue;
        faults.push_back({k * tick_hop / rate, true, over});
        // 200 windows of 1 ms, the same 200 ms hold-off as for dropouts.
        next = k + 200;
    }
    // All dropouts were appended before the first tick, so the two runs need merging by time.
    std::sort(faults.begin(), faults.end(), [](const Fault& a, const Fault& b) { return a.at_s < b.at_s; });
    return faults;
}

bool fault_planned(double at_s)
{
    // Within 250 ms either side of an accent, a jump in level belongs to the music.
    for (int ms : accent_ms)
        if (std::fabs(at_s - ms / 1000.0) <= 0.25) return true;
    // Eight rows of 125 ms: 1.0 s.
    const double first_chord_swell = 8 * ROW_MS / 1000.0;   // the first chord grows out of silence over its first second
    const Dynamics& last = dynamics[sizeof dynamics / sizeof dynamics[0] - 1];
    // The closing fade counts as planned too: with a ramp of 8000 ms that is everything from 291.5
    // s on.
    return at_s < first_chord_swell || at_s >= (SONG_END_MS - last.ramp_ms) / 1000.0;
}

// The section under the plan's row named `scene`: its index, and its window [from, to) in seconds.
static int section_window(const char* scene, double& from, double& to)
{
    // The count comes from sections but the loop also indexes dynamics, which must therefore have
    // at least as many rows.
    const int count = (int)(sizeof sections / sizeof sections[0]);
    for (int i = 0; i < count; i++)
        if (!std::strcmp(dynamics[i].scene, scene)) {
            from = sections[i].start_ms / 1000.0;
            to = (i + 1 < count ? sections[i + 1].start_ms : SONG_END_MS) / 1000.0;
            return i;
        }
    // An unknown name yields an empty window, for which median_short_term returns -inf; the index
    // 0 alone does not tell it from the first section.
    from = to = 0;
    return 0;
}

Climb measure_climb(const Loudness& l)
{
    double from, to;
    Climb c;
    const int evolution = section_window("evoluutio", from, to);
    // Skips the bars before the kit enters: 2 bars of 16 rows at 125 ms are 4 s, so the early
    // figure covers 194 to 204 s and the late one 208 to 218 s.
    const double opening = from + sections[evolution].drums_from_bar * 16 * ROW_MS / 1000.0;
    c.evolution_early = median_short_term(l, opening, opening + 10);
    c.evolution_late = median_short_term(l, to - 10, to);
    c.evolution = median_short_term(l, from, to);
    // from and to are reused from here on, so the evolution figures have to be taken before this
    // call.
    section_window("kukka", from, to);
    c.flowers = median_short_term(l, from, to);
    section_window("ranta", from, to);
    c.shore = median_short_term(l, from, to);
    return c;
}

void print_faults(FILE* out, const std::vector<Fault>& faults, const Climb& climb)
{
    int dropouts = 0, ticks = 0;
    for (const Fault& f : faults) {
        bool planned = fault_planned(f.at_s);
        // Planned faults are still printed, but only the others enter the totals.
        if (!planned) (f.tick ? ticks : dropouts)++;
        std::fprintf(out, "%s at %.3f s: %.1f dB%s\n", f.tick ? "tick" : "dropout", f.at_s, f.db, planned ? " (planned)" : "");
    }
    std::fprintf(out, "%d dropouts and %d ticks outside the planned places\n", dropouts, ticks);
    std::fprintf(out, "climb: evolution %.1f (after its opening bars %.1f, its last 10 s %.1f), flowers %.1f, shore %.1f LUFS\n",
                 climb.evolution, climb.evolution_early, climb.evolution_late, climb.flowers, climb.shore);
}

namespace {

// An RGB picture with the few drawing operations the plot needs.
struct Canvas {
    int w, h;
    // Rows from the top, three bytes a pixel, starting out white.
    std::vector<unsigned char> rgb;
    Canvas(int w_, int h_) : w(w_), h(h_), rgb((size_t)w_ * h_ * 3, 255) {}
    void blend(int x, int y, const unsigned char* c, double a)
    {
        // Clipping here lets callers draw shapes and glyphs that run over the edge without writing
        // outside rgb.
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
        unsigned char* p = &rgb[((size_t)y * w + x) * 3];
        // Moves each component towards c by the share a: white's 255 blended with 24 at 0.16
        // becomes 218.
        for (int k = 0; k < 3; k++) p[k] = (unsigned char)std::lround(p[k] + (c[k] - p[k]) * std::min(a, 1.0));
    }
    void fill(int x0, int y0, int x1, int y1, const unsigned char* c, double a = 1)   // [x0, x1) x [y0, y1)
    {
        for (int y = std::max(0, y0); y < std::min(h, y1); y++)
            for (int x = std::max(0, x0); x < std::min(w, x1); x++) blend(x, y, c, a);
    }
};

const unsigned char INK[3] = {40, 40, 40}, GRID[3] = {205, 205, 205}, BAND[3] = {232, 236, 244},
                    PLAN[3] = {232, 120, 24}, CURVE[3] = {28, 84, 196}, GREY[3] = {120, 120, 120};

// Owns the FreeType library and face; open must have succeeded before width or draw is called.
struct Text {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // FreeType returns 0 for success. If only the font fails to load, lib stays set and the
    // destructor still frees it.
    bool open(const char* font) { return !FT_Init_FreeType(&lib) && !FT_New_Face(lib, font, 0, &face); }
    ~Text()
    {
        // The face goes first, because closing the library destroys the faces that belong to it.
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
    // Width in pixels of `s` at `size`.
    int width(const char* s, int size)
    {
        FT_Set_Pixel_Sizes(face, 0, size);
        int x = 0;
        for (const char* p = s; *p; p++) {
            // Each byte is taken as one character code, so multi-byte UTF-8 text would come out as
            // separate glyphs.
            FT_Load_Char(face, (unsigned char)*p, FT_LOAD_DEFAULT);
            // Advances are in 1/64 pixel: 448 is 7 pixels. draw steps the same way, so text laid
            // out with width lands where expected.
            x += (int)(face->glyph->advance.x >> 6);
        }
        return x;
    }
    // Draws `s` with its baseline at y, starting at x.
    void draw(Canvas& c, const char* s, int x, int y, int size, const unsigned char* colour)
    {
        FT_Set_Pixel_Sizes(face, 0, size);
        for (const char* p = s; *p; p++) {
            FT_Load_Char(face, (unsigned char)*p, FT_LOAD_RENDER);
            const FT_GlyphSlot g = face->glyph;
            // bitmap_top counts upwards from the baseline while y grows downwards, hence the
            // subtraction. Rows are pitch bytes apart, which may exceed the width, and each byte
            // is a coverage from 0 to 255.
            for (unsigned r = 0; r < g->bitmap.rows; r++)
                for (unsigned q = 0; q < g->bitmap.width; q++)
                    c.blend(x + g->bitmap_left + (int)q, y - g->bitmap_top + (int)r, colour,
                            g->bitmap.buffer[r * g->bitmap.pitch + q] / 255.0);
            x += (int)(g->advance.x >> 6);
        }
    }
};

}  // namespace

bool write_loudness_plot(const char* path, const char* font, const Loudness& l,
                         const std::vector<SceneLoudness>& scenes, std::string& error)
{
    const int W = 1280, H = 560, LEFT = 64, RIGHT = 24, TOP = 92, BOTTOM = 84;
    const double SECONDS = 300.0, HIGH = -6.0, LOW = -42.0;   // the axes' ends
    Canvas c(W, H);
    Text text;
    if (!text.open(font)) {
        error = std::string("cannot open the font ") + font;
        return false;
    }
    // The plot area is 1280 - 64 - 24 = 1192 pixels wide, so 150 s falls at x = 64 + 596 = 660.
    auto px = [&](double s) { return LEFT + (int)std::lround(s / SECONDS * (W - LEFT - RIGHT)); };
    auto py = [&](double lufs) {
        // Clamping also puts -inf on the bottom line. With 384 pixels for 36 LU, -24 LUFS lies at
        // y = 92 + 192 = 284.
        double v = std::fmin(HIGH, std::fmax(LOW, lufs));
        return TOP + (int)std::lround((HIGH - v) / (HIGH - LOW) * (H - TOP - BOTTOM));
    };
    char label[256];

    // The scenes' windows, alternately shaded, named above the plot in two rows.
    for (size_t i = 0; i < scenes.size(); i++) {
        const SceneLoudness& s = scenes[i];
        if (i % 2) c.fill(px(s.from_s), TOP, px(s.to_s), py(LOW) + 1, BAND);
        c.fill(px(s.from_s), TOP - (i % 2 ? 10 : 26), px(s.from_s) + 1, py(LOW) + 1, GRID);
        int tw = text.width(s.scene, 13);
        // Centres the name over its scene and keeps it inside the right edge; the outer max comes
        // last, so the name never starts left of its own scene's line.
        int x = std::max(px(s.from_s) + 3, std::min((px(s.from_s) + px(s.to_s) - tw) / 2, W - tw - 2));
        text.draw(c, s.scene, x, TOP - (i % 2 ? 2 : 18), 13, INK);
    }
    // Loudness grid, every 6 LU.
    for (int v = (int)LOW; v <= (int)HIGH; v += 6) {
        c.fill(LEFT, py(v), px(SECONDS), py(v) + 1, GRID);
        std::snprintf(label, sizeof label, "%d", v);
        text.draw(c, label, LEFT - 8 - text.width(label, 13), py(v) + 5, 13, INK);
    }
    text.draw(c, "LUFS", 8, TOP - 16, 13, INK);
    for (int s = 0; s <= (int)SECONDS; s += 30) {
        c.fill(px(s), py(LOW), px(s) + 1, py(LOW) + 6, INK);
        std::snprintf(label, sizeof label, s == (int)SECONDS ? "%d s" : "%d", s);
        text.draw(c, label, px(s) - text.width(label, 13) / 2, py(LOW) + 20, 13, INK);
    }
    // The plan: each scene's aim, and the 3 LU either side the test allows.
    for (const SceneLoudness& s : scenes) {
        // The louder limit comes first because it has the smaller y; swapped, fill would draw
        // nothing.
        c.fill(px(s.from_s) + 1, py(s.planned + 3), px(s.to_s), py(s.planned - 3), PLAN, 0.16);
        c.fill(px(s.from_s) + 1, py(s.planned) - 1, px(s.to_s), py(s.planned) + 1, PLAN);
    }
    // Integrated loudness, dashed.
    for (int x = px(0); x < px(SECONDS); x += 12) c.fill(x, py(l.integrated), std::min(x + 6, px(SECONDS)), py(l.integrated) + 1, GREY);

    // The measured curve: one column per pixel spanning the values it covers, 2 px thick.
    const size_t n = l.short_term.size();
    int prev = -1;
    for (int x = px(0); x < px(SECONDS); x++) {
        // A column spans about 2.5 values: the one next to the axis covers 0.25 to 0.50 s, so a =
        // 2 and b = 5.
        size_t a = (size_t)std::max(0.0, std::floor((x - LEFT) * SECONDS / (W - LEFT - RIGHT) / SHORT_TERM_STEP_S));
        size_t b = (size_t)std::floor((x + 1 - LEFT) * SECONDS / (W - LEFT - RIGHT) / SHORT_TERM_STEP_S);
        // Ends the curve where the song does. With no values at all it also leaves before n - 1
        // below could wrap around.
        if (a >= n) break;
        // Starts inverted, so the first value sets both ends.
        int lo = H, hi = -1;
        for (size_t i = a; i <= std::min(b, n - 1); i++) {
            int y = py(std::isfinite(l.short_term[i]) ? l.short_term[i] : LOW);
            lo = std::min(lo, y), hi = std::max(hi, y);
        }
        // Stretching the column to the middle of the previous one keeps the curve unbroken across
        // steep jumps.
        if (prev >= 0) lo = std::min(lo, prev), hi = std::max(hi, prev);
        c.fill(x, lo - 1, x + 1, hi + 1, CURVE);
        prev = (lo + hi) / 2;
    }

    std::snprintf(label, sizeof label, "Short-term loudness of data/music.xm (EBU R128, 3 s windows), under the scenes of the timeline");
    text.draw(c, label, LEFT, 28, 17, INK);
    std::snprintf(label, sizeof label, "integrated %.1f LUFS   loudness range %.1f LU   true peak %.1f dBTP", l.integrated, l.range, l.true_peak);
    text.draw(c, label, LEFT, 50, 14, INK);
    int x = LEFT, y = H - 22;
    c.fill(x, y - 6, x + 24, y - 4, CURVE);
    text.draw(c, "measured, every 100 ms", x + 30, y, 13, INK);
    // 30 pixels for the sample and its gap, plus 10 before the next entry.
    x += 40 + text.width("measured, every 100 ms", 13);
    c.fill(x, y - 11, x + 24, y + 1, PLAN, 0.16);
    c.fill(x, y - 6, x + 24, y - 4, PLAN);
    text.draw(c, "the plan's aim for the scene, and 3 LU either side", x + 30, y, 13, INK);
    x += 40 + text.width("the plan's aim for the scene, and 3 LU either side", 13);
    c.fill(x, y - 5, x + 8, y - 4, GREY);
    c.fill(x + 14, y - 5, x + 22, y - 4, GREY);
    text.draw(c, "integrated loudness", x + 30, y, 13, INK);
    return write_png(path, W, H, c.rgb.data(), error);
}
