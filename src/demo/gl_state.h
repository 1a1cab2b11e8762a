// gl_state.h: the OpenGL state that scenes change and leave for later frames, as
// values that can be kept and put back. Everything else is either fixed for the
// run (start-up sets it) or set by each frame before use (the matrices).
#pragma once

struct GlState {
    unsigned char blend, depth_test, texture_2d, point_smooth, line_smooth;
    unsigned char vertex_array, color_array, texture_coord_array;
    unsigned char depth_mask;
    int blend_src, blend_dst;
    int texture;                  // bound to GL_TEXTURE_2D
    int point_smooth_hint, line_smooth_hint;
    int matrix_mode;
    float line_width, point_size;
    float colour[4];              // the current colour
    float texture_coord[4];       // the current texture coordinates
};

GlState gl_state_save();
void gl_state_restore(const GlState& s);
