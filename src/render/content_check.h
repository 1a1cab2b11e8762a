// content_check.h: compile-time checks of the built-in pictures. The generated
// files in data/ state these checks beside their records, so a damaged record
// (cut short, a size word changed, an entry missing) stops the build instead of
// reaching font_init() or unpack() at run time.
#pragma once

#include "render/captions.h"

#include <cstddef>
#include <cstdint>

// FNV-1a over n bytes: the face generator writes each picture's sum beside it.
constexpr uint32_t content_sum(const unsigned char* p, size_t n)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 16777619u;
    return h;
}

struct CaptionSize {
    unsigned int width, height;   // pixels
};

// The caption picture sizes, by index: members 2 and 3 are narrower, the rest 304×50.
// The one place they are written: the caption tool draws at them, start-up reads them
// from the records, which are checked against them here.
constexpr CaptionSize CAPTION_SIZES[CAPTION_COUNT] = {
    {304, 50}, {304, 50}, {204, 50}, {112, 60}, {304, 50},                         // group, members, title
    {304, 50}, {304, 50}, {304, 50}, {304, 50}, {304, 50}, {304, 50}, {304, 50},   // greetings 1..18
    {304, 50}, {304, 50}, {304, 50}, {304, 50}, {304, 50}, {304, 50}, {304, 50},
    {304, 50}, {304, 50}, {304, 50}, {304, 50},
};

// A little-endian 32-bit word of a picture record.
constexpr unsigned int content_word(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | ((unsigned int)p[3] << 24);
}

// Caption record `index` is whole: exactly `size` bytes, the words width, height and
// 3 as its index fixes them, width × height RGB pixels, then a zero byte. What the
// pixels hold is the caption tool's business (its test compares the whole file).
constexpr bool caption_record_ok(const unsigned char* r, size_t size, int index)
{
    const CaptionSize s = CAPTION_SIZES[index];
    return size == 12 + (size_t)s.width * s.height * 3 + 1 && content_word(r) == s.width &&
           content_word(r + 4) == s.height && content_word(r + 8) == 3 && r[size - 1] == 0;
}

// Every entry of the table is set and starts with its own index's size words.
constexpr bool caption_table_ok(const unsigned char* const* table)
{
    for (int i = 0; i < CAPTION_COUNT; i++) {
        if (!table[i]) return false;
        if (content_word(table[i]) != CAPTION_SIZES[i].width || content_word(table[i] + 4) != CAPTION_SIZES[i].height)
            return false;
    }
    return true;
}
