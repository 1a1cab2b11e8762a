// memory.cpp: mallopt and the heap warm-up thread (glibc's allocator).
#include "shell/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <thread>
#include <vector>

// The warm-up's thread; stopped and joined at shut-down, or at exit if a run ends
// without one.
static struct Warmup {
    std::thread thread;
    std::atomic<bool> stop{false};   // set to leave the remaining chunks untouched
    void finish()
    {
        stop = true;
        if (thread.joinable()) thread.join();
    }
    ~Warmup() { finish(); }
} warmup;

void memory_settings()
{
    // Keep freed frame buffers in the process: otherwise the software rasteriser
    // hands them back to the kernel every frame and draws several times slower.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

void memory_warmup()
{
    // The renderer's per-frame memory grows scene by scene to about 120 MiB beyond
    // what start-up leaves, and every first touch of a fresh page costs the frame
    // that makes it. The chunks are taken here, on the drawing thread, so they come
    // from the heap the renderer allocates from; another thread touches them during
    // the opening and frees them, which leaves the pages mapped for reuse.
    const size_t CHUNK = 8u << 20;                   // below M_MMAP_THRESHOLD: from the heap
    const int CHUNKS = WARMUP_MIB / 8;
    std::vector<char*> chunks;
    for (int i = 0; i < CHUNKS; i++) chunks.push_back(static_cast<char*>(std::malloc(CHUNK)));
    warmup.stop = false;
    warmup.thread = std::thread([chunks, CHUNK] {
        for (char* c : chunks)
            if (c && !warmup.stop) std::memset(c, 0, CHUNK);
        for (char* c : chunks) std::free(c);
    });
}

void memory_warmup_wait()
{
    if (warmup.thread.joinable()) warmup.thread.join();
}

void memory_warmup_stop()
{
    warmup.finish();
}
