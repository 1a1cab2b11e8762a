// reference_pictures.h: where the reference pictures live, the renderer they were
// made with, and rendering a frame with the real executable to compare with them.
#pragma once

#include "support/gl_context.h"
#include "support/picture.h"
#include "support/process.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

inline const std::string REFERENCE_DIR = std::string(QUENVALE_SOURCE_DIR) + "/tests/reference/";

// The stored picture of the frame at ms.
inline std::string reference_picture_path(int ms)
{
    return REFERENCE_DIR + "pictures/" + std::to_string(ms) + ".png";
}

// The renderer the pictures were made with: another one may draw other pixels.
inline std::string stored_renderer()
{
    std::ifstream in(REFERENCE_DIR + "renderer.txt");
    std::string line;
    std::getline(in, line);
    return line;
}

inline std::string current_renderer()
{
    gl_context();
    return std::string((const char*)glGetString(GL_RENDERER)) + " / " + (const char*)glGetString(GL_VERSION);
}

// Renders the frame at ms with --frame into the file `out` and reads it back,
// drawn by `renderer`: gl (the system's OpenGL, which made the pictures) or cpu.
inline Picture render_frame(int ms, const std::string& out, const char* renderer = "gl")
{
    RunResult r = run_program({QUENVALE_EXE, "--renderer", renderer, "--frame", std::to_string(ms), "--out", out}, 300);
    EXPECT_EQ(r.status, 0) << r.err;
    Picture p;
    EXPECT_TRUE(read_picture(out, p)) << out;
    return p;
}
