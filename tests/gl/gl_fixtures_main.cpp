// gl_fixtures_main.cpp: draws the GL fixtures (gl_fixtures.h) in an SDL window and
// writes each as OUTDIR/NAME.png. Built twice: against the system's OpenGL (the
// reference) and through the WebGL layer on the same driver.
//   gl_fixtures OUTDIR [NAME...]     all fixtures, or the named ones
#include "web/gl_fixtures.h"

#include "support/picture.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [NAME...]\n", argv[0]);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    if (!SDL_SetVideoMode(FIXTURE_WIDTH, FIXTURE_HEIGHT, 0, SDL_OPENGL)) {
        std::fprintf(stderr, "SDL_SetVideoMode: %s\n", SDL_GetError());
        return 1;
    }
    int status = 0;
    for (const Fixture& f : fixtures()) {
        bool wanted = argc == 2;
        for (int i = 2; i < argc; i++) wanted |= std::strcmp(argv[i], f.name) == 0;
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
        std::string path = std::string(argv[1]) + "/" + f.name + ".png";
        if (!write_small_png(path, p)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            status = 1;
        }
        GLenum e = glGetError();
        if (e != GL_NO_ERROR) std::fprintf(stderr, "%s: GL error 0x%04X\n", f.name, e);
    }
    SDL_Quit();
    return status;
}
