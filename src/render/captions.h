// captions.h: the caption texts: the keys the scenes look captions up by and the
// lettering the caption tool draws into each picture. The one place to change a name.
#pragma once

struct CaptionText {
    const char* key;          // what fonttext() matches, byte for byte
    const char* lettering;    // what the picture shows
};

const int CAPTION_COUNT = 23;
const int FIRST_GREETING = 5;   // captions 5..22 are the greetings, in star order
extern const CaptionText caption_texts[CAPTION_COUNT];
