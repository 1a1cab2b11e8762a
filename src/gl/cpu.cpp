// cpu.cpp: the CPU backend: the picture and its depth buffer, the frame's
// commands set up once and drawn band by band on worker threads.
//
// A flush runs in two steps, each shared among the workers and the calling
// thread. First the triangles, cut into parts of about equal counts in
// submission order, are set up, each part into a list of its own. Then the
// picture's rows are cut into bands; each band draws every list in order, so a
// pixel sees the primitives in GL's order whatever the split. A flush returns
// when all bands are drawn.
#include "qgl.h"
#include "renderer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace gl {

static std::vector<unsigned char> colour;   // the picture, RGBA, rows bottom first
static std::vector<float> depth;            // window depths, 0..1
static CpuTarget target;
static std::deque<CpuState> states;         // of the commands being drawn: prims point at them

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

// A glClear not yet done: the next drawing does it, band by band, before its
// triangles (a clear and the frame that follows it are then one job).
struct Clear {
    int rect[4];
    bool colour, depth;
    uint8_t rgba[4];
};
static std::vector<Clear> clears;

// The worker threads and the job they share: setting up the parts, or drawing
// them into the bands of the target.
class Workers {
public:
    ~Workers();
    void start(int count);
    int count() const { return (int)threads_.size() + 1; }
    // Sets up every part, then draws them in bands; returns when all is done.
    void draw();

private:
    enum class Step { setup, raster };
    void run();
    void take();
    void run_step(Step step, int items);
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    unsigned long job_ = 0;       // counts jobs handed out
    bool stopping_ = false;       // the program ends: the workers return
    int busy_ = 0;                // workers still on the current job
    Step step_ = Step::setup;
    int items_ = 1;               // parts or bands of the current step
    int band_rows_ = 1;           // rows a band
    std::atomic<int> next_{0};
};

static Workers workers;
static int thread_count = 1;   // drawing threads, the caller's among them

void Workers::start(int count)
{
    // Started once; the workers wait for jobs for the rest of the run.
    if (!threads_.empty()) return;
    for (int i = 1; i < count; i++) threads_.emplace_back([this] { run(); });
}

Workers::~Workers()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void Workers::take()
{
    const int h = target.height;
    for (;;) {
        int k = next_.fetch_add(1);
        if (k >= items_) return;
        if (step_ == Step::setup) {
            CpuPrims& out = parts[(size_t)k];
            out.clear(band_rows_, target.height);
            for (size_t i = part_start[(size_t)k]; i < part_start[(size_t)k + 1]; i++) {
                const Segment& g = segments[i];
                cpu_setup(g.state, g.verts, g.indices, g.count, out);
            }
            continue;
        }
        int y0 = k * band_rows_, y1 = std::min(h, (k + 1) * band_rows_);
        if (y1 <= y0) continue;
        const float far = 1.0f;
        for (const Clear& c : clears) cpu_clear(target, c.rect, c.colour ? c.rgba : nullptr, c.depth ? &far : nullptr, y0, y1);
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
        take();
        std::lock_guard<std::mutex> lock(mutex_);
        if (--busy_ == 0) finished_.notify_one();
    }
}

void Workers::run_step(Step step, int items)
{
    step_ = step;
    items_ = items;
    next_ = 0;
    if (!threads_.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        busy_ = (int)threads_.size();
        job_++;
        wake_.notify_all();
    }
    take();
    if (!threads_.empty()) {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [&] { return busy_ == 0; });
    }
}

void Workers::draw()
{
    // A few parts and bands a thread, so one that finishes early takes another's share.
    const int bands = threads_.empty() ? 1 : std::min(4 * count(), std::max(1, target.height / 8));
    band_rows_ = (target.height + bands - 1) / bands;
    if (part_count) run_step(Step::setup, (int)part_count);
    run_step(Step::raster, (target.height + band_rows_ - 1) / band_rows_);
    clears.clear();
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
    if (threads <= 0) threads = (int)std::max(1u, std::thread::hardware_concurrency());
    thread_count = threads;
    workers.start(thread_count);
    cpu_resize(width, height);
}

void cpu_resize(int width, int height)
{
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

void cpu_draw(const std::vector<Command>& commands, const VertList& verts, const IndexList& indices)
{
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
        segments.push_back(Segment{&states.back(), &verts[c.first_vert], &indices[c.first_index], c.nindices});
        counts.draws++;
        counts.vertices += c.nverts;
    }
    if (!segments.empty()) {
        cut_parts(workers.count() == 1 ? 1 : (size_t)(4 * workers.count()));
        workers.draw();
    }
    segments.clear();
    states.clear();
    part_count = 0;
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
    // A flush is drawn by the time it returns; only clears may wait.
    if (!clears.empty()) workers.draw();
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
