// gl_fixtures_main.cpp: draws the GL fixtures (gl_fixtures.h) and writes each as
// OUTDIR/NAME.png, by the system's OpenGL in an SDL window (the reference), by
// the layer's shaders in that window, or by the layer's CPU backend (no window).
//   gl_fixtures system|shaders|cpu OUTDIR [NAME...]     all fixtures, or the named ones
#include "gl/gl_fixtures.h"

#include "gl/renderer.h"
#include "support/picture.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    const std::string mode = argc >= 3 ? argv[1] : "";
    if (mode != "system" && mode != "shaders" && mode != "cpu") {
        std::fprintf(stderr, "usage: %s system|shaders|cpu OUTDIR [NAME...]\n", argv[0]);
        return 2;
    }
    if (mode == "cpu") {
        gl::use_cpu(FIXTURE_WIDTH, FIXTURE_HEIGHT);
    } else {
        // A busy display server may refuse a connection for a moment, as the
        // program's own window allows for.
        int attempt = 0;
        while (SDL_Init(SDL_INIT_VIDEO) != 0) {
            if (++attempt == 12) {
                std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
                return 1;
            }
            SDL_Delay(250);
        }
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        if (!SDL_SetVideoMode(FIXTURE_WIDTH, FIXTURE_HEIGHT, 0, SDL_OPENGL)) {
            std::fprintf(stderr, "SDL_SetVideoMode: %s\n", SDL_GetError());
            return 1;
        }
        if (mode == "shaders") gl::use_shaders();
    }
    int status = 0;
    for (const Fixture& f : fixtures()) {
        bool wanted = argc == 3;
        for (int i = 3; i < argc; i++) wanted |= std::strcmp(argv[i], f.name) == 0;
        if (!wanted) continue;
        fixture_reset();
        f.draw();
        glFinish();
        Picture p;
        p.width = FIXTURE_WIDTH;
        p.height = FIXTURE_HEIGHT;
        p.rgb.resize((size_t)p.width * p.height * 3);
        std::vector<unsigned char> rows(p.rgb.size());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, p.width, p.height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
        for (int y = 0; y < p.height; y++)   // GL's bottom row first, the picture's top row first
            std::memcpy(&p.rgb[(size_t)y * p.width * 3], &rows[(size_t)(p.height - 1 - y) * p.width * 3], (size_t)p.width * 3);
        std::string path = std::string(argv[2]) + "/" + f.name + ".png";
        if (!write_small_png(path, p)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            status = 1;
        }
        GLenum e = glGetError();
        if (e != GL_NO_ERROR) std::fprintf(stderr, "%s: GL error 0x%04X\n", f.name, e);
    }
    if (mode != "cpu") SDL_Quit();
    return status;
}
