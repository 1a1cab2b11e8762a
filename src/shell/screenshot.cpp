// screenshot.cpp: back-buffer read-back and PNG output with libpng.
#include "shell/screenshot.h"

#include "render/view.h"

#include <GL/gl.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

std::vector<unsigned char> read_frame_rgb(int width, int height)
{
    std::vector<unsigned char> bottom_up((size_t)width * height * 3);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottom_up.data());
    std::vector<unsigned char> rgb(bottom_up.size());
    size_t row = (size_t)width * 3;
    for (int y = 0; y < height; y++)
        std::memcpy(&rgb[(size_t)y * row], &bottom_up[(size_t)(height - 1 - y) * row], row);
    return rgb;
}

bool write_png(const char* path, int width, int height, const unsigned char* rgb, std::string& error)
{
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        error = "cannot encode PNG";
        return false;
    }
    png_init_io(png, f);
    // The fastest compression with the sub filter: a third to a fifth of libpng's
    // default time for files of about the same size (the pictures are mostly dark
    // and grainy, where stronger settings find little more to save). A capture to
    // a folder writes one a frame.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; y++)
        png_write_row(png, (png_const_bytep)(rgb + (size_t)y * width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool write_frame_png(const char* path, std::string& error)
{
    std::vector<unsigned char> rgb = read_frame_rgb(OUTPUT_XRES, OUTPUT_YRES);
    return write_png(path, OUTPUT_XRES, OUTPUT_YRES, rgb.data(), error);
}
