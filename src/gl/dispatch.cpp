// dispatch.cpp: choosing who draws (renderer.h): the table natively, the layer's
// backend everywhere.
#include "qgl.h"
#include "renderer.h"

#ifndef __EMSCRIPTEN__
#include <GL/glu.h>

// Natively the program's calls start on the system's OpenGL.
#define QGL_SYSTEM(ret, name, params) &gl##name,
#define QGL_OURS(ret, name, params) &qgl_##name,
struct QglTable qgl_table = {QGL_FUNCTIONS(QGL_SYSTEM)};
static const struct QglTable system_table = {QGL_FUNCTIONS(QGL_SYSTEM)};
static const struct QglTable layer_table = {QGL_FUNCTIONS(QGL_OURS)};
#undef QGL_SYSTEM
#undef QGL_OURS
#endif

namespace gl {

void use_system()
{
#ifndef __EMSCRIPTEN__
    qgl_table = system_table;
#endif
}

void use_shaders()
{
    backend = Backend::shaders;
#ifndef __EMSCRIPTEN__
    qgl_table = layer_table;
#endif
}

void use_cpu(int width, int height, int threads)
{
    backend = Backend::cpu;
    cpu_configure(width, height, threads);
#ifndef __EMSCRIPTEN__
    qgl_table = layer_table;
#endif
}

bool using_cpu()
{
#ifndef __EMSCRIPTEN__
    if (qgl_table.Enable != &qgl_Enable) return false;
#endif
    return backend == Backend::cpu;
}

}   // namespace gl
