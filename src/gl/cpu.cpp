// cpu.cpp: the CPU backend: the picture and its depth buffer, the frame's
// commands set up and drawn band by band on worker threads, behind the caller.
//
// A flush hands its commands to the workers and returns: the caller goes on
// with the frame's next commands while they draw, and waits only when it
// flushes again, reads the picture or changes what the drawing reads. The
// workers take a flush in two steps. First the triangles, cut into parts of
// about equal counts in submission order, are set up, each part into a list of
// its own. Then the picture's rows are cut into bands; each band draws every
// list in order, so a pixel sees the primitives in GL's order whatever the
// split. A build without threads (WebAssembly without shared memory) has no
// workers: the caller draws each flush itself, as one part and one band.
#include "../platform.h"
#include "qgl.h"
#include "renderer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace gl {

static std::vector<unsigned char> colour;   // the picture, RGBA, rows bottom first
static std::vector<float> depth;            // window depths, 0..1
static CpuTarget target;

// The flush being drawn. The caller fills these only while no flush is.
static std::deque<CpuState> states;         // of its commands: prims point at them
static VertList drawn_verts;                // its vertices and indices, taken from the caller
static IndexList drawn_indices;

// A run of one command's triangles: indices [first, first + count) of it.
struct Segment {
    const CpuState* state;
    const Vert* verts;
    const uint16_t* indices;
    size_t count;
};
static std::vector<Segment> segments;       // the flush's triangles in order
static std::vector<size_t> part_start;      // part k is segments [part_start[k], part_start[k + 1])
static std::vector<CpuPrims> parts;         // the set-up triangles of each part, kept with their memory
static size_t part_count = 0;               // the parts of the flush being drawn

// A glClear not yet done: the next flush does it, band by band, before its
// triangles (a clear and the frame that follows it are then one job).
struct Clear {
    int rect[4];
    bool colour, depth;
    uint8_t rgba[4];
};
static std::vector<Clear> clears;           // the caller's, for the next flush
static std::vector<Clear> drawn_clears;     // the flush being drawn's

// The worker threads and the flush they share: setting up its parts, then
// drawing them into the bands of the target.
class Workers {
public:
    ~Workers();
    void start(int count);
    int count() const { return (int)threads_.size(); }
    // Starts drawing the flush set up above; the last one must be done. With
    // no workers the caller draws it here.
    void post();
    // Waits until the flush posted last is drawn.
    void wait();

private:
    enum Step { SETUP, RASTER };
    void run();
    void take(Step step);
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, set_up_, finished_;
    unsigned long job_ = 0;       // counts flushes posted
    bool stopping_ = false;       // the program ends: the workers return
    int busy_ = 0;                // workers still on the posted flush
    int setting_up_ = 0;          // workers still on its first step
    int items_[2] = {0, 0};       // parts, bands
    int band_rows_ = 1;           // rows a band
    std::atomic<int> next_[2];
};

static Workers workers;

void Workers::start(int count)
{
    // The workers wait for flushes for the rest of the run.
    for (int i = 0; i < count; i++) threads_.emplace_back([this] { run(); });
}

Workers::~Workers()
{
    wait();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void Workers::take(Step step)
{
    for (;;) {
        int k = next_[step].fetch_add(1);
        if (k >= items_[step]) return;
        if (step == SETUP) {
            CpuPrims& out = parts[(size_t)k];
            out.clear(band_rows_, target.height);
            for (size_t i = part_start[(size_t)k]; i < part_start[(size_t)k + 1]; i++) {
                const Segment& g = segments[i];
                cpu_setup(g.state, g.verts, g.indices, g.count, out);
            }
            continue;
        }
        int y0 = k * band_rows_, y1 = std::min(target.height, (k + 1) * band_rows_);
        if (y1 <= y0) continue;
        const float far = 1.0f;
        for (const Clear& c : drawn_clears) cpu_clear(target, c.rect, c.colour ? c.rgba : nullptr, c.depth ? &far : nullptr, y0, y1);
        for (size_t i = 0; i < part_count; i++) cpu_raster_band(target, parts[i], k);
    }
}

void Workers::run()
{
    unsigned long seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return job_ != seen || stopping_; });
            if (stopping_) return;
            seen = job_;
        }
        take(SETUP);
        {
            // Every part is set up before any band is drawn.
            std::unique_lock<std::mutex> lock(mutex_);
            if (--setting_up_ == 0)
                set_up_.notify_all();
            else
                set_up_.wait(lock, [&] { return setting_up_ == 0; });
        }
        take(RASTER);
        std::lock_guard<std::mutex> lock(mutex_);
        if (--busy_ == 0) finished_.notify_all();
    }
}

void Workers::post()
{
    // A few parts and bands a thread, so one that finishes early takes another's share.
    const int bands = count() <= 1 ? 1 : std::min(4 * count(), std::max(1, target.height / 8));
    band_rows_ = (target.height + bands - 1) / bands;
    items_[SETUP] = (int)part_count;
    items_[RASTER] = (target.height + band_rows_ - 1) / band_rows_;
    next_[SETUP] = 0;
    next_[RASTER] = 0;
    if (count() == 0) {
        take(SETUP);
        take(RASTER);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    busy_ = setting_up_ = count();
    job_++;
    wake_.notify_all();
}

void Workers::wait()
{
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return busy_ == 0; });
}

// Cuts the segments into `n` parts of about equal triangle counts, in order;
// a segment that straddles a cut is split at a whole triangle, or a whole quad.
static void cut_parts(size_t n)
{
    size_t triangles = 0;
    for (const Segment& g : segments) triangles += g.count / 3;
    std::vector<Segment> cut;
    part_start.assign(1, 0);
    const size_t per_part = std::max<size_t>(1, (triangles + n - 1) / n);
    size_t in_part = 0;
    for (Segment g : segments) {
        const size_t unit = g.state->quads ? 2 : 1;   // triangles that stay together
        while (g.count >= 3 * unit) {
            size_t take = std::min(g.count / 3, per_part - in_part);
            take = std::max(unit, take - take % unit);
            Segment piece = g;
            piece.count = take * 3;
            cut.push_back(piece);
            g.indices += take * 3;
            g.count -= take * 3;
            in_part += take;
            if (in_part >= per_part) {
                part_start.push_back(cut.size());
                in_part = 0;
            }
        }
    }
    if (part_start.back() != cut.size()) part_start.push_back(cut.size());
    segments.swap(cut);
    part_count = part_start.size() - 1;
    if (parts.size() < part_count) parts.resize(part_count);
}

void cpu_configure(int width, int height, int threads)
{
    if (!HELPER_THREADS)
        threads = 0;   // no threads to start: the caller draws
    else if (threads <= 0)
        threads = (int)std::max(1u, std::thread::hardware_concurrency());
    static bool started = false;
    if (!started) {
        workers.start(threads);
        // A program that exits mid-frame lets the flush drawing then end first,
        // before the statics it reads (textures among them) are destroyed.
        std::atexit([] { workers.wait(); });
        started = true;
    }
    cpu_resize(width, height);
}

void cpu_resize(int width, int height)
{
    workers.wait();
    width = std::max(width, 1);
    height = std::max(height, 1);
    colour.assign((size_t)width * height * 4, 0);
    for (size_t i = 3; i < colour.size(); i += 4) colour[i] = 255;
    depth.assign((size_t)width * height, 1.0f);
    target.width = width;
    target.height = height;
    target.colour = colour.data();
    target.depth = depth.data();
    target.alpha = false;   // as a window's picture without alpha bits
    clears.clear();
}

const unsigned char* cpu_picture()
{
    cpu_finish();
    return colour.data();
}

int cpu_width()
{
    return target.width;
}

int cpu_height()
{
    return target.height;
}

// rect ∩ the picture, as x0, y0, x1, y1.
static void clip_rect(const GLint* box, int out[4])
{
    out[0] = std::max(box[0], 0);
    out[1] = std::max(box[1], 0);
    out[2] = (int)std::min<long long>((long long)box[0] + box[2], target.width);
    out[3] = (int)std::min<long long>((long long)box[1] + box[3], target.height);
}

// Waits until the flush posted last is drawn, and empties its lists for the next.
static void wait_drawn()
{
    workers.wait();
    segments.clear();
    states.clear();
    part_count = 0;
}

// Posts the flush set up in segments, with the clears made since the last one.
static void post()
{
    if (!segments.empty()) cut_parts(workers.count() <= 1 ? 1 : (size_t)(4 * workers.count()));
    drawn_clears.swap(clears);
    clears.clear();
    workers.post();
}

void cpu_draw(const std::vector<Command>& commands, VertList& verts, IndexList& indices)
{
    // The last flush's lists are free once it is drawn; the caller fills them next.
    wait_drawn();
    drawn_verts.swap(verts);
    drawn_indices.swap(indices);
    verts.clear();
    indices.clear();
    for (const Command& c : commands) {
        if (c.nindices == 0) continue;
        const DrawState& d = c.state;
        CpuState s;
        s.blend = d.blend;
        s.blend_src = d.blend_src;
        s.blend_dst = d.blend_dst;
        s.depth_test = d.depth_test;
        s.depth_func = d.depth_func;
        s.depth_mask = d.depth_mask;
        std::memcpy(s.viewport, d.viewport, sizeof s.viewport);
        // Fragments land inside the viewport (the clip volume maps onto it),
        // and inside the scissor box when its test is on.
        clip_rect(d.viewport, s.clip);
        if (d.scissor) {
            int sc[4];
            clip_rect(d.scissor_box, sc);
            s.clip[0] = std::max(s.clip[0], sc[0]);
            s.clip[1] = std::max(s.clip[1], sc[1]);
            s.clip[2] = std::min(s.clip[2], sc[2]);
            s.clip[3] = std::min(s.clip[3], sc[3]);
        }
        if (s.clip[0] >= s.clip[2] || s.clip[1] >= s.clip[3]) continue;
        s.texture = d.texture ? cpu_texture(d.texture) : nullptr;
        s.coverage = c.coverage;
        s.quads = c.quads;
        states.push_back(s);
        segments.push_back(Segment{&states.back(), &drawn_verts[c.first_vert], &drawn_indices[c.first_index], c.nindices});
        counts.draws++;
        counts.vertices += c.nverts;
    }
    if (!segments.empty() || !clears.empty()) post();
}

void cpu_clear_buffers(GLbitfield mask)
{
    int rect[4] = {0, 0, target.width, target.height};
    if (S.scissor_test) clip_rect(S.scissor_box, rect);
    if (rect[0] >= rect[2] || rect[1] >= rect[3]) return;
    Clear c;
    std::memcpy(c.rect, rect, sizeof c.rect);
    c.colour = mask & GL_COLOR_BUFFER_BIT;
    c.depth = mask & GL_DEPTH_BUFFER_BIT;
    for (int i = 0; i < 4; i++) c.rgba[i] = (uint8_t)(S.clear_colour[i] * 255.0f + 0.5f);
    c.rgba[3] = 255;   // the picture keeps no alpha
    if (c.colour || c.depth) clears.push_back(c);
}

void cpu_finish()
{
    wait_drawn();
    if (clears.empty()) return;
    post();
    workers.wait();
}

void cpu_read(int x, int y, int width, int height, unsigned char* rgba)
{
    cpu_finish();
    for (int j = 0; j < height; j++)
        for (int i = 0; i < width; i++) {
            unsigned char* o = rgba + ((size_t)j * width + i) * 4;
            int px = x + i, py = y + j;
            if (px < 0 || py < 0 || px >= target.width || py >= target.height) {
                std::memset(o, 0, 4);
                continue;
            }
            std::memcpy(o, &colour[((size_t)py * target.width + px) * 4], 4);
        }
}

}   // namespace gl
