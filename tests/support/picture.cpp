// picture.cpp: PNG reading through libpng's simplified API, and a size-minded
// PNG writer (storing reference pictures in the repository).
#include "support/picture.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

// Moves RGB pictures between memory and PNG files and resamples them. Reading decodes to 8-bit
// RGB. Writing first picks the most compact pixel form that loses nothing, then encodes it in
// memory with several filter and strategy pairs and puts only the smallest result on disk. The two
// scaling functions build new pictures and leave their input alone.
bool read_picture(const std::string& path, Picture& out)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE depends on the format, so the format has to be set before the buffer is
    // sized.
    out.rgb.assign(PNG_IMAGE_SIZE(img), 0);
    out.width = (int)img.width;
    out.height = (int)img.height;
    // A null background: palette and grey files decode to their exact RGB values.
    return png_image_finish_read(&img, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

// The pixels as stored in one PNG form: 3, 1 (grey) or 1 (palette index) bytes each.
struct Encoding {
    int colour_type;
    int channels;
    std::vector<unsigned char> rows;
    // Filled only for the palette form; encode() writes a palette chunk only when this is not
    // empty.
    std::vector<png_color> palette;
};

static void append_bytes(png_structp png, png_bytep data, png_size_t n)
{
    // The pointer given to png_set_write_fn(): the byte vector that encode() returns.
    auto* out = (std::vector<unsigned char>*)png_get_io_ptr(png);
    out->insert(out->end(), data, data + n);
}

// Passing a null flush function would make libpng fall back to its stdio one, which treats the I/O
// pointer as a FILE.
static void no_flush(png_structp) {}

// One encoding of the picture with the given row filters and zlib strategy.
static std::vector<unsigned char> encode(const Picture& p, const Encoding& e, int filters, int strategy)
{
    std::vector<unsigned char> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in any later png call
    // ends here too. The caller sees an empty vector.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, append_bytes, no_flush);
    png_set_compression_level(png, 9);
    png_set_compression_mem_level(png, 9);
    png_set_compression_strategy(png, strategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    png_set_IHDR(png, info, p.width, p.height, 8, e.colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!e.palette.empty()) png_set_PLTE(png, info, e.palette.data(), (int)e.palette.size());
    png_write_info(png, info);
    for (int y = 0; y < p.height; y++)
        png_write_row(png, (png_const_bytep)&e.rows[(size_t)y * p.width * e.channels]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// The smallest lossless form the pixels allow: grey, palette (up to 256 colours) or RGB.
static Encoding smallest_form(const Picture& p)
{
    size_t n = (size_t)p.width * p.height;
    const unsigned char* c = p.rgb.data();
    bool grey = true;
    std::map<unsigned, int> colours;
    // Stops early once the picture is neither grey nor within 256 colours, since RGB is then the
    // only form left. The map stops growing at 257 entries, enough to tell that the palette is too
    // big.
    for (size_t i = 0; i < n && (grey || colours.size() <= 256); i++, c += 3) {
        grey = grey && c[0] == c[1] && c[1] == c[2];
        if (colours.size() <= 256) colours.emplace((unsigned)(c[0] << 16 | c[1] << 8 | c[2]), 0);
    }
    Encoding e;
    // Grey goes first: it also takes one byte per pixel but needs no palette in the file.
    if (grey) {
        e.colour_type = PNG_COLOR_TYPE_GRAY;
        e.channels = 1;
        for (size_t i = 0; i < n; i++) e.rows.push_back(p.rgb[i * 3]);
    } else if (colours.size() <= 256) {
        e.colour_type = PNG_COLOR_TYPE_PALETTE;
        e.channels = 1;
        // The map is sorted by packed colour, so indices follow that order: black, blue and red
        // become 0, 1 and 2.
        for (auto& [rgb, index] : colours) {
            index = (int)e.palette.size();
            e.palette.push_back({(png_byte)(rgb >> 16), (png_byte)(rgb >> 8), (png_byte)rgb});
        }
        for (size_t i = 0; i < n; i++) {
            const unsigned char* q = &p.rgb[i * 3];
            e.rows.push_back((unsigned char)colours[(unsigned)(q[0] << 16 | q[1] << 8 | q[2])]);
        }
    } else {
        e.colour_type = PNG_COLOR_TYPE_RGB;
        e.channels = 3;
        e.rows = p.rgb;
    }
    return e;
}

bool write_small_png(const std::string& path, const Picture& picture)
{
    Encoding e = smallest_form(picture);
    const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_PAETH, PNG_ALL_FILTERS};
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED};
    std::vector<unsigned char> best;
    // Which pair compresses best depends on the pixels, so all ten are tried. Failed encodings
    // come back empty and are skipped; on a tie the earlier one stays.
    for (int f : filters)
        for (int s : strategies) {
            std::vector<unsigned char> b = encode(picture, e, f, s);
            if (!b.empty() && (best.empty() || b.size() < best.size())) best.swap(b);
        }
    if (best.empty()) return false;
    // Opened only after an encoding succeeded, so a failed one leaves an existing file untouched.
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    bool ok = std::fwrite(best.data(), 1, best.size(), out) == best.size();
    // fclose() comes first so that the file is closed even after a short write; it also reports
    // errors from flushing buffered data.
    return std::fclose(out) == 0 && ok;
}

Picture box_down(const Picture& p, int factor)
{
    Picture d;
    // Integer division: columns and rows left over at the right and bottom edges are dropped.
    d.width = p.width / factor;
    d.height = p.height / factor;
    d.rgb.resize((size_t)d.width * d.height * 3);
    const int n = factor * factor;
    for (int y = 0; y < d.height; y++)
        for (int x = 0; x < d.width; x++)
            for (int k = 0; k < 3; k++) {
                int sum = 0;
                for (int dy = 0; dy < factor; dy++)
                    for (int dx = 0; dx < factor; dx++)
                        sum += p.rgb[(((size_t)y * factor + dy) * p.width + x * factor + dx) * 3 + k];
                // Adding n / 2 rounds to nearest, halves up: with factor 2, a sum of 10 gives (10
                // + 2) / 4 = 3.
                d.rgb[((size_t)y * d.width + x) * 3 + k] = (unsigned char)((sum + n / 2) / n);
            }
    return d;
}

Picture linear_scale(const Picture& p, int width, int height)
{
    Picture d;
    d.width = width;
    d.height = height;
    d.rgb.resize((size_t)width * height * 3);
    auto at = [&](int x, int y, int k) {
        x = std::min(std::max(x, 0), p.width - 1);
        y = std::min(std::max(y, 0), p.height - 1);
        return (double)p.rgb[((size_t)y * p.width + x) * 3 + k];
    };
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // Maps the centre of a target pixel to source coordinates. Scaling 2 pixels to 4, x =
            // 1 gives u = 0.25, a mix of 0.75 of pixel 0 and 0.25 of pixel 1.
            double u = (x + 0.5) * p.width / width - 0.5, v = (y + 0.5) * p.height / height - 0.5;
            // floor, not a plain cast: at x = 0 in that example u is -0.25, so x0 is -1 and fx
            // 0.75. A cast would give 0 and a negative weight. at() clamps -1 to the edge pixel.
            int x0 = (int)std::floor(u), y0 = (int)std::floor(v);
            double fx = u - x0, fy = v - y0;
            for (int k = 0; k < 3; k++) {
                double top = (1 - fx) * at(x0, y0, k) + fx * at(x0 + 1, y0, k);
                double bottom = (1 - fx) * at(x0, y0 + 1, k) + fx * at(x0 + 1, y0 + 1, k);
                d.rgb[((size_t)y * width + x) * 3 + k] = (unsigned char)std::lround((1 - fy) * top + fy * bottom);
            }
        }
    return d;
}
