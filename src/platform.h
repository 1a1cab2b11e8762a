// platform.h: what differs between the builds of the program, in one place.
// The native program runs on Linux with threads. A web page built without
// thread support has no helper threads; there the same work runs in place, in
// the same order, with the same result.
#pragma once

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
const bool HELPER_THREADS = false;   // whether work may go to a helper thread
#else
const bool HELPER_THREADS = true;
#endif
