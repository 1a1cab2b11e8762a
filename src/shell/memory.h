// memory.h: how a drawing process uses the C library's heap: the allocator's
// settings, and the real-time player's heap touched ahead of need.
#pragma once

// The allocator settings every program that draws frames starts with.
void memory_settings();
const int WARMUP_MIB = 128;   // heap the real-time player has touched ahead of need, MiB
// Call once after start-up: touches WARMUP_MIB of heap on another thread and hands it
// back, so frames later in the run find their memory mapped. For real-time runs only.
void memory_warmup();
// Blocks until that warm-up has touched and handed back all its heap, as it has
// long before the opening's 17 s are over in a real-time run.
void memory_warmup_wait();
// Leaves what the warm-up has not touched yet, and joins its thread.
void memory_warmup_stop();
