// present.cpp: the window's frames, drawn at its size or scaled up from 640×480.
#include "shell/present.h"

#include "gl/renderer.h"
#include "render/view.h"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <initializer_list>

static const int SMALL_W = 640, SMALL_H = 480;     // the size a software renderer draws
static const int TEX_W = 1024, TEX_H = 512;        // the powers of two that hold it

bool software_renderer()
{
    const char* name = (const char*)glGetString(GL_RENDERER);
    if (!name) return false;
    return std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "swrast");
}

Presenter::~Presenter()
{
    if (pending_) gl::cpu_frame_wait(frames_[1 - next_].ticket);
}

void Presenter::configure(int width, int height, bool native)
{
    if (gl::using_cpu() && pending_) {
        // A frame still being copied belongs to the window as it was.
        gl::cpu_frame_wait(frames_[1 - next_].ticket);
        pending_ = false;
    }
    width_ = width;
    height_ = height;
    bool bigger = width > SMALL_W || height > SMALL_H;
    bool room = width >= SMALL_W && height >= SMALL_H;   // the small picture must fit in the window
    scaled_ = !native && bigger && room && !gl::using_cpu() && software_renderer();
    if (gl::using_cpu()) gl::cpu_resize(width, height);
    if (scaled_)
        view_set_output(SMALL_W, SMALL_H);
    else
        view_set_output(width, height);
    view_apply();
}

// On a drawing thread: the finished picture's rows [y0, y1) (RGBA, bottom row
// first) into a frame in the window's format (top row first).
void Presenter::take_rows(void* frame, const unsigned char* picture, int width, int height, int y0, int y1)
{
    Frame& f = *static_cast<Frame*>(frame);
    const int w = std::min(width, f.width);
    for (int y = y0; y < y1; y++) {
        const int row = height - 1 - y;   // in the window
        if (row >= f.height) continue;
        const unsigned char* in = picture + (size_t)y * width * 4;
        uint32_t* out = &f.pixels[(size_t)row * f.width];
        if (f.shift[0] == 16 && f.shift[1] == 8 && f.shift[2] == 0) {
            // The usual window (X's 24-bit TrueColor): red and blue trade places.
            int x = 0;
#if defined(__SSE2__)
            const __m128i low = _mm_set1_epi32(0xff), mid = _mm_set1_epi32(0xff00);
            for (; x + 4 <= w; x += 4) {
                __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * x));
                __m128i q = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(p, low), 16), _mm_and_si128(p, mid));
                q = _mm_or_si128(q, _mm_and_si128(_mm_srli_epi32(p, 16), low));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), q);
            }
#endif
            for (; x < w; x++) {
                uint32_t p;
                std::memcpy(&p, in + 4 * x, 4);
                out[x] = (p & 0xff) << 16 | (p & 0xff00) | (p >> 16 & 0xff);
            }
            continue;
        }
        for (int x = 0; x < w; x++, in += 4)
            out[x] = (uint32_t)in[0] << f.shift[0] | (uint32_t)in[1] << f.shift[1] | (uint32_t)in[2] << f.shift[2];
    }
}

void Presenter::settle()
{
    if (!pending_) return;
    pending_ = false;
    const Frame& f = frames_[1 - next_];
    gl::cpu_frame_wait(f.ticket);
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (!screen || screen->format->BytesPerPixel != 4) return;
    const int w = std::min(screen->w, f.width), h = std::min(screen->h, f.height);
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0) return;
    // Only the rows that changed go to the window: the surface holds the frame
    // shown last (SDL puts it back itself where the window was covered), and
    // a still picture, as the opening is for seconds on end, costs no copy.
    int first = h, last = -1;
    for (int y = 0; y < h; y++) {
        Uint8* row = (Uint8*)screen->pixels + (size_t)y * screen->pitch;
        const uint32_t* in = &f.pixels[(size_t)y * f.width];
        if (std::memcmp(row, in, (size_t)w * 4) == 0) continue;
        std::memcpy(row, in, (size_t)w * 4);
        first = std::min(first, y);
        last = y;
    }
    if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
    if (screen->flags & SDL_DOUBLEBUF) {
        SDL_Flip(screen);   // the other buffer is shown now, whole
        return;
    }
    // One update a frame, of no rows when none changed: it still waits for the
    // display server as a flip does.
    SDL_Rect rows = {0, (Sint16)first, (Uint16)w, (Uint16)(last - first + 1)};
    SDL_UpdateRects(screen, last >= first ? 1 : 0, &rows);
}

void Presenter::show(void (*over)(void* context), void* context)
{
    if (gl::using_cpu()) {
        if (over) over(context);
        SDL_Surface* screen = SDL_GetVideoSurface();
        if (!screen || screen->format->BytesPerPixel != 4) {
            gl::cpu_frame_end(nullptr, nullptr);
            return;
        }
        // This frame is finished into one frame while the one before it, from
        // the other, goes on the window.
        Frame& f = frames_[next_];
        f.width = std::min(screen->w, gl::cpu_width());
        f.height = std::min(screen->h, gl::cpu_height());
        f.pixels.resize((size_t)f.width * f.height);
        f.shift[0] = screen->format->Rshift;
        f.shift[1] = screen->format->Gshift;
        f.shift[2] = screen->format->Bshift;
        f.ticket = gl::cpu_frame_end(&Presenter::take_rows, &f);
        settle();
        next_ = 1 - next_;
        pending_ = true;
        return;
    }
    if (scaled_) {
        // Everything here is put back afterwards: the frames carry OpenGL state
        // from one to the next, and this is not part of any of them.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
        glLoadIdentity();
        perspective2D((float)width_, (float)height_);

        if (!texture_) {
            GLuint t = 0;
            glGenTextures(1, &t);
            texture_ = t;
            glBindTexture(GL_TEXTURE_2D, texture_);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, TEX_W, TEX_H, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        glBindTexture(GL_TEXTURE_2D, texture_);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, SMALL_W, SMALL_H);
        // The last column and row once more beside the picture, so the filter at
        // its right and top edge blends the picture with itself.
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, SMALL_W, 0, SMALL_W - 1, 0, 1, SMALL_H);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, SMALL_H, 0, SMALL_H - 1, SMALL_W, 1);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, SMALL_W, SMALL_H, SMALL_W - 1, SMALL_H - 1, 1, 1);

        glViewport(0, 0, width_, height_);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        for (GLenum cap : {GL_DEPTH_TEST, GL_BLEND, GL_LIGHTING, GL_FOG, GL_CULL_FACE, GL_ALPHA_TEST, GL_STENCIL_TEST,
                           GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_COLOR_LOGIC_OP, GL_POLYGON_STIPPLE, GL_DITHER})
            glDisable(cap);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

        PictureRect r = picture_in(width_, height_);
        const float s = (float)SMALL_W / TEX_W, t = (float)SMALL_H / TEX_H;
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2i(r.x, r.y);
        glTexCoord2f(s, 0);
        glVertex2i(r.x + r.width, r.y);
        glTexCoord2f(s, t);
        glVertex2i(r.x + r.width, r.y + r.height);
        glTexCoord2f(0, t);
        glVertex2i(r.x, r.y + r.height);
        glEnd();

        perspective3D();
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glPopAttrib();   // the matrix mode with it
    }
    if (over) over(context);
    SDL_GL_SwapBuffers();
}
