// screenshot.cpp: back-buffer read-back and PNG output with libpng.
#include "shell/screenshot.h"

#include "render/view.h"
#include "shell/output_file.h"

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

// libpng's failures end here instead of on stderr: the reason is kept for our own
// line and the write unwinds to write_png's setjmp.
struct PngWrite {
    FILE* file;
    int error;   // errno of the write or flush that failed, else 0
};

static void png_failed(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

static void png_quiet(png_structp, png_const_charp) {}

static void png_write_bytes(png_structp png, png_bytep data, size_t n)
{
    PngWrite* w = (PngWrite*)png_get_io_ptr(png);
    if (std::fwrite(data, 1, n, w->file) != n) {
        w->error = errno;
        png_error(png, "write");
    }
}

static void png_flush_bytes(png_structp png)
{
    PngWrite* w = (PngWrite*)png_get_io_ptr(png);
    if (std::fflush(w->file) != 0) {
        w->error = errno;
        png_error(png, "flush");
    }
}

bool write_png(const char* path, int width, int height, const unsigned char* rgb, std::string& error)
{
    // Written under a temporary name and renamed when complete.
    std::string temp = output_temp(path);
    PngWrite w = {std::fopen(temp.c_str(), "wb"), 0};
    if (!w.file) {
        error = std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_quiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(w.file);
        if (temp != path) std::remove(temp.c_str());
        error = w.error ? std::strerror(w.error) : "cannot encode PNG";
        return false;
    }
    png_set_write_fn(png, &w, png_write_bytes, png_flush_bytes);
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
    if (std::fclose(w.file) != 0) {
        error = std::strerror(errno);
        if (temp != path) std::remove(temp.c_str());
        return false;
    }
    return output_commit(temp, path, error);
}

bool write_frame_png(const char* path, std::string& error)
{
    std::vector<unsigned char> rgb = read_frame_rgb(OUTPUT_XRES, OUTPUT_YRES);
    return write_png(path, OUTPUT_XRES, OUTPUT_YRES, rgb.data(), error);
}
