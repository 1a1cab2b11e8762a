// present.h: how a drawn frame reaches the window.
//
// The picture is drawn at the window's own size, except on a software OpenGL
// renderer: there it is drawn at 640×480 and scaled up to the window on one
// textured quad. Our CPU renderer draws at the window's size and its picture is
// copied to the window's surface.
#pragma once

#include <cstdint>
#include <vector>

// The OpenGL renderer draws on the CPU (its name says llvmpipe, softpipe or swrast).
bool software_renderer();

class Presenter {
public:
    Presenter() = default;
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;
    ~Presenter();   // waits for a frame still being copied into it
    // Where frames go for a window of width × height: sets the output the frames
    // are drawn at and applies it. `native` draws at the window's size whatever
    // the renderer.
    void configure(int width, int height, bool native);
    // After demo_frame(): scales the picture to the window if need be, then swaps.
    // `over`, if given, draws on the window's picture just before the swap.
    // With the CPU renderer the frame is copied to the window by the drawing
    // threads while the caller goes on with the next one, and shown when that
    // one is handed over, or on settle().
    void show(void (*over)(void* context) = nullptr, void* context = nullptr);
    // Shows the frame the CPU renderer is still copying, if any, once copied.
    void settle();
    bool scaled() const { return scaled_; }
    // The OpenGL context was made anew: the scaling texture went with it.
    void forget() { texture_ = 0; }

private:
    static void take_rows(void* frame, const unsigned char* picture, int width, int height, int y0, int y1);

    // The CPU renderer's last two frames in the window's pixel format, top row
    // first: one filled by the drawing threads while the other is shown.
    struct Frame {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        int shift[3] = {0, 0, 0};   // the window's red, green and blue shifts
        unsigned long ticket = 0;   // done once this is
    };
    Frame frames_[2];
    int next_ = 0;                  // the one the next frame fills
    bool pending_ = false;          // the other is being filled, or is not yet shown

    bool scaled_ = false;
    int width_ = 0, height_ = 0;   // the window
    unsigned texture_ = 0;         // holds the 640×480 picture, 0 until first needed
};
