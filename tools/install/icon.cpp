// icon.cpp: the program's icon from one of its frames: the centred square of a
// PNG frame, made SIDE pixels on a side by box means. The square's side must be
// a whole multiple of SIDE (a 1024x768 frame gives 256 by 3 and 48 by 16).
//   icon FRAME.png SIDE OUT.png
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: icon FRAME.png SIDE OUT.png\n");
        return 2;
    }
    png_image in;
    std::memset(&in, 0, sizeof in);
    in.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&in, argv[1])) {
        std::fprintf(stderr, "icon: %s: %s\n", argv[1], in.message);
        return 1;
    }
    in.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(in));
    if (!png_image_finish_read(&in, nullptr, rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "icon: %s: %s\n", argv[1], in.message);
        return 1;
    }
    int w = (int)in.width, h = (int)in.height, square = w < h ? w : h, side = std::atoi(argv[2]);
    if (side < 1 || square % side) {
        std::fprintf(stderr, "icon: a %dx%d frame's square of %d does not make %d by whole boxes\n", w, h, square, side);
        return 1;
    }
    int box = square / side, x0 = (w - square) / 2, y0 = (h - square) / 2;
    std::vector<unsigned char> out((size_t)side * side * 3);
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++)
            for (int c = 0; c < 3; c++) {
                long sum = 0;
                for (int j = 0; j < box; j++)
                    for (int i = 0; i < box; i++) sum += rgb[((size_t)(y0 + y * box + j) * w + x0 + x * box + i) * 3 + c];
                out[((size_t)y * side + x) * 3 + c] = (unsigned char)((sum + box * box / 2) / (box * box));
            }
    png_image o;
    std::memset(&o, 0, sizeof o);
    o.version = PNG_IMAGE_VERSION;
    o.width = (png_uint_32)side;
    o.height = (png_uint_32)side;
    o.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&o, argv[3], 0, out.data(), 0, nullptr)) {
        std::fprintf(stderr, "icon: %s: %s\n", argv[3], o.message);
        return 1;
    }
    return 0;
}
