// present.h: how a drawn frame reaches the window.
//
// The picture is drawn at the window's own size, except on a software OpenGL
// renderer: there it is drawn at 640×480 and scaled up to the window on one
// textured quad. Our CPU renderer draws at the window's size and its picture is
// copied to the window's surface.
#pragma once

// The OpenGL renderer draws on the CPU (its name says llvmpipe, softpipe or swrast).
bool software_renderer();

class Presenter {
public:
    // Where frames go for a window of width × height: sets the output the frames
    // are drawn at and applies it. `native` draws at the window's size whatever
    // the renderer.
    void configure(int width, int height, bool native);
    // After demo_frame(): scales the picture to the window if need be, then swaps.
    // `over`, if given, draws on the window's picture just before the swap.
    void show(void (*over)(void* context) = nullptr, void* context = nullptr);
    bool scaled() const { return scaled_; }
    // The OpenGL context was made anew: the scaling texture went with it.
    void forget() { texture_ = 0; }

private:
    bool scaled_ = false;
    int width_ = 0, height_ = 0;   // the window
    unsigned texture_ = 0;         // holds the 640×480 picture, 0 until first needed
};
