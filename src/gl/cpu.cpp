// cpu.cpp: the CPU backend: the picture and its depth buffer, the frame's
// commands set up and drawn band by band on worker threads, behind the caller.
//
// A flush hands its commands to the workers and returns: the caller goes on
// with the frame's next commands while they draw, and waits only when it has
// two flushes in their hands, reads the picture or changes what the drawing
// reads. The workers take a flush in two steps. First the triangles, cut into
// parts of about equal counts in submission order, are set up, each part into a
// list of its own. Then the picture's rows are cut into bands; each band draws
// every list in order, so a pixel sees the primitives in GL's order whatever the
// split. The bands of one flush are drawn after all the bands of the flush
// before it; a worker with no band left to draw sets up the next flush's parts
// meanwhile. A build without threads (WebAssembly without shared memory) has no
// workers: the caller draws each flush itself, as one part and one band.
//
// The caller is one of the drawing threads too: whenever it waits for the
// workers it takes their tasks, so there is one worker fewer than drawing
// threads. The cores are then never asked for more threads than they have,
// and the caller is not put off its own work by a worker that could wait.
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
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace gl {

static std::vector<unsigned char> colour;   // the picture, RGBA, rows bottom first
static std::vector<float> depth;            // window depths, 0..1
static CpuTarget target;

// A run of one command's triangles: indices [first, first + count) of it.
struct Segment {
    const CpuState* state;
    const Vert* verts;
    const uint16_t* indices;
    size_t count;
};

// A glClear not yet done: the next flush does it, band by band, before its
// triangles (a clear and the frame that follows it are then one job).
struct Clear {
    int rect[4];
    bool colour, depth;
    uint8_t rgba[4];
};
static std::vector<Clear> clears;           // the caller's, for the next flush

// A flush in the workers' hands. The caller fills one only while it is free.
struct Flush {
    std::deque<CpuState> states;            // of its commands: prims point at them
    VertList verts;                         // its vertices and indices, taken from the caller
    IndexList indices;
    std::vector<Segment> segments;          // its triangles in order
    std::vector<size_t> part_start;         // part k is segments [part_start[k], part_start[k + 1])
    std::vector<CpuPrims> parts;            // the set-up triangles of each part, kept with their memory
    int part_count = 0;
    std::vector<Clear> clears;              // done before its triangles
    int band_rows = 1;                      // rows a band
    int bands = 0;
    CpuRows rows = nullptr;                 // the end of a frame: its bands handed over once drawn
    void* rows_context = nullptr;

    void empty()
    {
        states.clear();
        segments.clear();
        part_count = 0;
        clears.clear();
        rows = nullptr;
        rows_context = nullptr;
    }
};

// The workers and the flushes they share. Flush n lives in slot n % 2: the
// caller fills one while the workers finish the other.
class Workers {
public:
    ~Workers();
    void start(int count);
    int count() const { return (int)threads_.size(); }
    // The threads that draw: the workers, and the caller while it waits.
    int drawers() const { return count() + 1; }
    // The slot for the next flush, free once the flush before the last is drawn.
    Flush& next();
    // Hands the flush filled in next() to the workers. With no workers the
    // caller draws it here.
    void post();
    // Waits until every flush posted is drawn.
    void wait();
    // The flushes posted so far; waits until the first n are drawn.
    unsigned long posted() const { return posted_; }
    void wait_for(unsigned long n);

private:
    enum Step { SETUP, RASTER };
    struct Task {
        Step step;
        int slot, item;
    };
    bool pick(Task& t);
    void run();
    void work(const Task& t);
    void done(const Task& t);
    void prefault();
    template <class Ready> void help_until(std::unique_lock<std::mutex>& lock, Ready ready);
    std::vector<std::thread> threads_;
    Flush slots_[2];
    std::mutex mutex_;
    std::condition_variable changed_;   // a task was posted or done, or the workers stop
    unsigned long posted_ = 0;    // flushes handed over
    unsigned long drawn_ = 0;     // flushes drawn: flush drawn_ is the one whose bands are drawn now
    bool stopping_ = false;       // the program ends: the workers return
    std::atomic<bool> ready_{false};   // the slots are the caller's (prefault is done)
    // Per slot: parts and bands handed out, and those not yet done.
    int parts_taken_[2] = {0, 0}, parts_left_[2] = {0, 0};
    int bands_left_[2] = {0, 0};
    enum : uint8_t { BAND_WAITING, BAND_TAKEN, BAND_DRAWN };
    std::vector<uint8_t> band_state_[2];   // per slot, per band
};

static Workers workers;

void Workers::start(int count)
{
    // The workers wait for flushes for the rest of the run. The first one
    // maps the memory that flushes of many primitives set up into, so that
    // the first frames to fill it do not pay for fresh pages: the big bang's
    // first two full frames (30000 points) met 2000 of them and took 24 ms
    // together, against 14 ms now. The caller takes its first slot once that
    // is done.
    std::unique_lock<std::mutex> lock(mutex_);
    if (count <= 0) ready_ = true;
    for (int i = 0; i < count; i++)
        threads_.emplace_back([this, i] {
            if (i == 0) prefault();
            run();
        });
}

// Has the pages of [p, p + n) mapped: with one call where the system offers it.
static void touch(unsigned char* p, size_t n)
{
#if defined(MADV_POPULATE_WRITE)
    const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    const uintptr_t a = ((uintptr_t)p + page - 1) & ~(page - 1), b = ((uintptr_t)p + n) & ~(page - 1);
    if (b > a && madvise((void*)a, b - a, MADV_POPULATE_WRITE) == 0) return;
#endif
    std::memset(p, 0, n);
}

void Workers::prefault()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A full flush of smooth points: a record of about 256 bytes a vertex.
    const size_t parts = (size_t)(4 * drawers()), bytes = ((size_t)4 << 20) / parts;
    for (Flush& f : slots_) {
        if (f.parts.size() < parts) f.parts.resize(parts);
        for (CpuPrims& p : f.parts) {
            p.data.resize(bytes);
            touch(p.data.data(), bytes);
            p.data.clear();
        }
    }
    ready_ = true;
    changed_.notify_all();
}

Workers::~Workers()
{
    wait();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void Workers::work(const Task& t)
{
    Flush& f = slots_[t.slot];
    if (t.step == SETUP) {
        CpuPrims& out = f.parts[(size_t)t.item];
        out.clear(f.band_rows, target.height);
        for (size_t i = f.part_start[(size_t)t.item]; i < f.part_start[(size_t)t.item + 1]; i++) {
            const Segment& g = f.segments[i];
            cpu_setup(g.state, g.verts, g.indices, g.count, out);
        }
        return;
    }
    const int y0 = t.item * f.band_rows, y1 = std::min(target.height, (t.item + 1) * f.band_rows);
    if (y1 <= y0) return;
    const float far = 1.0f;
    for (const Clear& c : f.clears) cpu_clear(target, c.rect, c.colour ? c.rgba : nullptr, c.depth ? &far : nullptr, y0, y1);
    for (int i = 0; i < f.part_count; i++) cpu_raster_band(target, f.parts[(size_t)i], t.item);
    // Every flush before this one has drawn these rows: they are the frame's.
    if (f.rows) f.rows(f.rows_context, target.colour, target.width, target.height, y0, y1);
}

// The next task, under the lock: a band of a flush whose parts are all set
// up, once the flush before it (if it is not drawn yet) has drawn that band,
// oldest flush first; else a part of a posted flush to set up. A band's rows
// then see the flushes in order, while a band that takes long holds up only
// the same band of the next flush.
bool Workers::pick(Task& t)
{
    if (drawn_ == posted_) return false;
    for (unsigned long n = drawn_; n < posted_; n++) {
        const int s = (int)(n % 2);
        if (parts_left_[s] != 0) break;   // nor can a later flush's bands start
        std::vector<uint8_t>& state = band_state_[s];
        const std::vector<uint8_t>* before = n == drawn_ ? nullptr : &band_state_[1 - s];
        for (int k = 0; k < slots_[s].bands; k++)
            if (state[(size_t)k] == BAND_WAITING && (!before || (*before)[(size_t)k] == BAND_DRAWN)) {
                state[(size_t)k] = BAND_TAKEN;
                t = Task{RASTER, s, k};
                return true;
            }
    }
    for (unsigned long n = drawn_; n < posted_; n++) {
        const int s = (int)(n % 2);
        if (parts_taken_[s] < slots_[s].part_count) {
            t = Task{SETUP, s, parts_taken_[s]++};
            return true;
        }
    }
    return false;
}

// Under the lock: a task's end counted. Flushes count as drawn in order.
void Workers::done(const Task& t)
{
    if (t.step == SETUP) {
        if (--parts_left_[t.slot] == 0) changed_.notify_all();   // its bands may be drawn
        return;
    }
    band_state_[t.slot][(size_t)t.item] = BAND_DRAWN;
    const bool last = --bands_left_[t.slot] == 0;
    const unsigned long before = drawn_;
    while (drawn_ < posted_ && bands_left_[drawn_ % 2] == 0) drawn_++;
    // A flush drawn, or the same band of the next one free to draw.
    if (drawn_ != before || (!last && posted_ > drawn_ + 1)) changed_.notify_all();
}

void Workers::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        Task t;
        changed_.wait(lock, [&] { return stopping_ || pick(t); });
        if (stopping_) return;
        lock.unlock();
        work(t);
        lock.lock();
        done(t);
    }
}

// The caller's wait: it does the workers' tasks until `ready`.
template <class Ready> void Workers::help_until(std::unique_lock<std::mutex>& lock, Ready ready)
{
    while (!ready()) {
        Task t;
        if (!pick(t)) {
            changed_.wait(lock);
            continue;
        }
        lock.unlock();
        work(t);
        lock.lock();
        done(t);
    }
}

Flush& Workers::next()
{
    if (!ready_.load(std::memory_order_acquire) || posted_ >= 2) {
        std::unique_lock<std::mutex> lock(mutex_);
        help_until(lock, [&] { return ready_.load() && drawn_ + 1 >= posted_; });
    }
    Flush& f = slots_[posted_ % 2];
    f.empty();
    return f;
}

void Workers::post()
{
    Flush& f = slots_[posted_ % 2];
    // A few bands a thread, so one that finishes early takes another's share.
    const int bands = drawers() <= 1 ? 1 : std::min(4 * drawers(), std::max(1, target.height / 8));
    f.band_rows = (target.height + bands - 1) / bands;
    f.bands = (target.height + f.band_rows - 1) / f.band_rows;
    if (count() == 0) {
        for (int k = 0; k < f.part_count; k++) work(Task{SETUP, (int)(posted_ % 2), k});
        for (int k = 0; k < f.bands; k++) work(Task{RASTER, (int)(posted_ % 2), k});
        posted_++;
        drawn_++;
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const int s = (int)(posted_ % 2);
    parts_taken_[s] = 0;
    parts_left_[s] = f.part_count;
    band_state_[s].assign((size_t)f.bands, BAND_WAITING);
    bands_left_[s] = f.bands;
    posted_++;
    changed_.notify_all();
}

void Workers::wait()
{
    std::unique_lock<std::mutex> lock(mutex_);
    help_until(lock, [&] { return drawn_ == posted_; });
}

void Workers::wait_for(unsigned long n)
{
    std::unique_lock<std::mutex> lock(mutex_);
    help_until(lock, [&] { return drawn_ >= n; });
}

// The indices of one primitive of a segment drawn with s (a quad counts as two
// triangles that stay together).
static size_t indices_per(const CpuState& s)
{
    return s.shape == Shape::points ? 1 : (s.shape == Shape::lines ? 2 : 3);
}

// Cuts f's segments into `n` parts of about equal primitive counts, in order;
// a segment that straddles a cut is split at a whole primitive.
static void cut_parts(Flush& f, size_t n)
{
    size_t primitives = 0;
    for (const Segment& g : f.segments) primitives += g.count / indices_per(*g.state);
    std::vector<Segment> cut;
    f.part_start.assign(1, 0);
    const size_t per_part = std::max<size_t>(1, (primitives + n - 1) / n);
    size_t in_part = 0;
    for (Segment g : f.segments) {
        const size_t per = indices_per(*g.state);
        const size_t unit = g.state->shape == Shape::quads ? 2 : 1;   // what stays together
        while (g.count >= per * unit) {
            size_t take = std::min(g.count / per, per_part - in_part);
            take = std::max(unit, take - take % unit);
            Segment piece = g;
            piece.count = take * per;
            cut.push_back(piece);
            g.indices += take * per;
            g.count -= take * per;
            in_part += take;
            if (in_part >= per_part) {
                f.part_start.push_back(cut.size());
                in_part = 0;
            }
        }
    }
    if (f.part_start.back() != cut.size()) f.part_start.push_back(cut.size());
    f.segments.swap(cut);
    f.part_count = (int)f.part_start.size() - 1;
    if (f.parts.size() < (size_t)f.part_count) f.parts.resize((size_t)f.part_count);
}

void cpu_configure(int width, int height, int threads)
{
    if (!HELPER_THREADS)
        threads = 0;   // no threads to start: the caller draws
    else if (threads <= 0)
        threads = (int)std::max(1u, std::thread::hardware_concurrency());
    static bool started = false;
    if (!started) {
        workers.start(threads - 1);   // the caller is the other drawing thread
        // A program that exits mid-frame lets the flush drawing then end first,
        // before the statics it reads (textures among them) are destroyed.
        std::atexit([] { workers.wait(); });
        started = true;
    }
    cpu_resize(width, height);
}

int cpu_threads() { return using_cpu() ? workers.drawers() : 0; }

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

static CpuRows end_rows = nullptr;      // a frame's end, for the next flush posted to carry
static void* end_context = nullptr;

// Hands f, filled with the segments of a flush, to the workers with the clears
// made since the last one, and a frame's end if one is due.
static void post(Flush& f)
{
    if (!f.segments.empty()) cut_parts(f, workers.drawers() <= 1 ? 1 : (size_t)(4 * workers.drawers()));
    f.clears.swap(clears);
    clears.clear();
    f.rows = end_rows;
    f.rows_context = end_context;
    end_rows = nullptr;
    end_context = nullptr;
    workers.post();
}

void cpu_draw(const std::vector<Command>& commands, VertList& verts, IndexList& indices)
{
    // The flush before the last is drawn once its slot is free; the caller
    // fills its lists next.
    Flush& f = workers.next();
    f.verts.swap(verts);
    f.indices.swap(indices);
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
        s.shape = c.shape;
        f.states.push_back(s);
        f.segments.push_back(Segment{&f.states.back(), &f.verts[c.first_vert], &f.indices[c.first_index], c.nindices});
        counts.draws++;
        counts.vertices += c.nverts;
    }
    if (!f.segments.empty() || !clears.empty()) post(f);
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

unsigned long cpu_frame_end(CpuRows rows, void* context)
{
    // The layer's last batch takes the hand-over along (a flush of its own
    // would hold one of the two places the next frame's first batch needs).
    end_rows = rows;
    end_context = context;
    flush();
    if (end_rows) post(workers.next());   // nothing was left to draw
    return workers.posted();
}

void cpu_frame_wait(unsigned long ticket)
{
    workers.wait_for(ticket);
}

void cpu_finish()
{
    if (!clears.empty()) post(workers.next());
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
