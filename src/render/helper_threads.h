// helper_threads.h: whether work may go to a helper thread. A web page built
// without thread support has none; there the same work runs in place, in the
// same order, with the same result.
#pragma once

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
const bool HELPER_THREADS = false;
#else
const bool HELPER_THREADS = true;
#endif
