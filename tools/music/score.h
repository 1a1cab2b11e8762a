// score.h: the soundtrack, in D minor at 120 beats a minute. This file is
// the source of data/music.xm; compose.cpp turns it into patterns.
//
// Time: one row is a sixteenth note, 125 ms on average; four rows to the
// beat, sixteen to the bar. A tick lasts 10 ms (BPM 250), a whole number of
// frames at 44.1 and 48 kHz, so players do not drift; rows alternate 12 and
// 13 ticks, so every second row, and every beat, falls exactly on a
// multiple of 250 ms. Sections start on a beat at the millisecond a scene
// starts, so a section may end on a short bar.
//
// Notation (every line is read sixteenth by sixteenth):
//   chords   one per bar, separated by '|': D, Dm, Dsus2, Bbmaj7, A7 ...;
//            '-' is a silent bar (pads and bass released).
//   drums    16 characters a bar: 'x' full, '1'..'9' softer, '.' nothing.
//   bass     16 characters a bar over the chord: R root, F fifth, O octave,
//            '.' hold, '-' release.
//   arp      16 characters a bar: a digit picks a chord tone counted upward
//            from the arp octave (0 root, 1 next tone, ...), '.' nothing.
//   melody   notes with lengths in sixteenths, "A5:4 F5:2 r:2"; 'r' rests;
//            '|' marks bars and each full bar must add up to 16.
#pragma once

#include "synth.h"

// Channels, left to right as a tracker shows them, with their panning.
// The pads have two banks of three voices: a new chord is struck on one while
// the other, keyed off, fades out under it, so a chord change never leaves a gap.
enum Channel { CH_KICK, CH_SNARE, CH_HAT, CH_BASS, CH_PAD1, CH_PAD2, CH_PAD3, CH_PAD4, CH_PAD5, CH_PAD6, CH_LEAD, CH_ECHO, CH_ARP, CH_BELL1, CH_BELL2, CH_FX, CH_PERC, CH_CRASH, CH_TEMPO, CHANNELS };
static const int channel_pan[CHANNELS] = {
    128,  // kick: centre
    118,  // snare
    172,  // hats: right
    128,  // bass: centre
    64,   // pad voices spread left, centre, right, in both banks
    128,
    192,
    64,
    128,
    192,
    104,  // lead: a little left
    196,  // its echo: right
    168,  // arpeggio: right
    76,   // bells: left and right, alternating
    180,
    128,  // effects: centre
    140,  // toms
    96,   // crash: a little left
    128,  // tempo: speed commands only
};

const int ROW_MS = 125;          // one sixteenth note at 120 beats a minute, on average
const int TICK_MS = 10;          // BPM 250
const int ECHO_ROWS = 3;         // the lead's echo follows a dotted eighth later
const int ECHO_PERCENT = 35;     // at this share of the lead's volume
const int SONG_END_MS = 299500;  // the last row ends here; the galaxy fades out before it

// A drum kit pattern, one bar; `fill` replaces the snare on the last bar of
// every four and on the last bar of a section.
struct Groove {
    const char* kick;
    const char* snare;
    const char* hat;
    const char* open_hat;
    const char* fill;
};

static const Groove NO_DRUMS = {"", "", "", "", ""};
static const Groove PULSE = {   // calm sections: a heartbeat on the bar
    "x.......5.......", "", "", "", ""};
static const Groove DRIVE = {   // the big bang and evolution
    "x...x...x...x..x", "....x.......x...", "7.x.7.x.7.x.7.x5", "..............x.", "....x.......x.xx"};
static const Groove BOUNCE = {  // atoms, amino acids
    "x.....x...x.....", "....x.......x...", "x.6.x.6.x.6.x.66", "", "....x..x.x..x.xx"};
static const Groove HALF = {    // molecules
    "x.........x.....", "........x.......", "6...x...6...x...", "", "........x...x.xx"};
static const Groove BUILD = {   // the helix winds up into the amino acids
    "x...x...x...x...", "..4...5...6...7.", "x.x.x.x.x.x.x.x.", "", "x5x6x7x8xxxxxxxx"};
static const Groove SKIP = {    // cells and the cellular automaton
    "x..x..x...x.....", "....x.......x...", "xx5xxx5xxx5xxx5x", "", "....x.......xxxx"};
static const Groove ARRIVE = {  // the shore: half time under running hats
    "x.........x...x.", "........x.......", "7.x.7.x.7.x.7.x.", "......x.......x.", "........x...x.xx"};
static const Groove LIGHT = {   // flowers
    "x.......x.......", "....4.......4...", "..x...x...x...x.", "", "....4.......4.55"};

// A melody and the bar it starts on, counted from the section's first bar.
struct Line {
    const char* notes;
    int from_bar;
    int volume;   // 0..64
};

struct Section {
    const char* scene;      // what the picture shows meanwhile
    int start_ms;           // a multiple of 500: on a beat
    const char* chords;
    const Groove* drums;
    int drums_from_bar;
    int drums_volume;
    const char* bass;
    int bass_volume;
    int pad;                // PAD, GLASS or 0
    int pad_volume;
    const char* arp;
    int arp_octave;         // octave of the arp's root (C-4 is middle C)
    int arp_volume;
    Line lead;
    Line bells;
    int break_bar = -1;     // a bar in which the kit and the bass rest under the rest; they drop back in with a crash
};

// The main theme: eight bars over Dm | Bb | F | C | Dm | Bb | Gm | A.
#define THEME "D5:4 A4:2 D5:2 F5:6 E5:2 | D5:4 C5:2 Bb4:2 F5:8 | A5:4 G5:2 F5:2 C5:4 F5:4 | E5:6 D5:2 C5:4 G4:4 | " \
              "D5:4 A4:2 D5:2 F5:4 A5:4 | Bb5:6 A5:2 F5:4 D5:4 | G5:4 F5:2 D5:2 Bb4:4 D5:4 | C#5:6 E5:2 A5:8"
// Its answer, an octave up, for evolution.
#define ANSWER "A5:4 F5:2 A5:2 D6:6 C6:2 | Bb5:4 A5:2 F5:2 D5:8 | C6:4 A5:2 F5:2 A5:4 C6:4 | G5:6 E5:2 C5:4 E5:4 | " \
               "D5:4 G5:4 Bb5:4 A5:2 G5:2 | A5:8 E5:4 C#5:4"

static const Section sections[] = {
    {"opening captions: a calm bed, bells from the third bar, a riser into the bang", 0,
     "Dm | Bb | F | C | Dm | Bb | Gm | A | A", &NO_DRUMS, 0, 0,
     "", 0, GLASS, 30, "", 0, 0,
     {"", 0, 0},
     {"A5:8 C6:8 | G5:8 E5:8 | F5:8 A5:8 | D6:8 F5:8 | G5:8 Bb5:8 | C#6:8 E6:8 | r:8", 2, 22}},
    {"big bang: the hit at 17.0, then drums, bass and a running arpeggio", 17000,
     "Dm | Dm | Bb | C | Dm | Dm | Bb | C | Gm | Gm | A | A", &DRIVE, 0, 64,
     "R.R.R.R.R.R.O.R.", 64, PAD, 58, "0120120120120120", 4, 40,
     {"", 0, 0}, {"", 0, 0}, 7},
    {"atoms: a bouncing groove; the lead comes in halfway", 40000,
     "Dm | F | C | Gm | Dm | F | C | A | Bb | C | Dm | C", &BOUNCE, 0, 58,
     "R..R..R.R..R..O.", 58, PAD, 52, "0.1.2.3.2.1.2.3.", 4, 36,
     {"A4:2 D5:2 F5:2 A5:2 G5:4 F5:4 | E5:2 F5:2 A5:4 C6:4 A5:4 | G5:6 E5:2 C5:8 | C#5:4 E5:4 A5:8 | "
      "F5:4 D5:2 F5:2 Bb5:8 | G5:4 E5:2 G5:2 C6:8 | A5:4 F5:4 D5:8 | E5:4 G5:4", 4, 60},
     {"", 0, 0}, 7},
    {"molecules: half time, wide pads", 63000,
     "Bb | C | Dm | Dm | Gm | A", &HALF, 0, 54,
     "R.......R...F...", 54, PAD, 48, "0...1...2...3...", 5, 28,
     {"", 0, 0},
     {"D6:8 F6:8 | E6:8 G6:8 | F6:16 | A5:8 D6:8 | Bb5:8 D6:8 | C#6:16", 0, 34}},
    {"DNA helix: the build-up, a riser into the amino acids", 75000,
     "Bb | C | A | A", &BUILD, 0, 58,
     "R.R.R.R.R.R.R.R.", 56, PAD, 54, "0123012301230123", 4, 30,
     {"", 0, 0}, {"", 0, 0}},
    {"amino acids: three accents at 83.0, 83.5 and 84.0, then the groove and a melody", 82000,
     "Dm | Dm | Bb | C | F | A | Dm | Bb | Gm | C | Dm | A", &BOUNCE, 1, 60,
     "R..R..R.R..R..O.", 58, PAD, 54, "0.1.2.3.2.1.2.3.", 4, 28,
     {"D5:2 F5:2 A5:4 r:2 A5:2 G5:2 F5:2 | D5:4 F5:4 Bb4:8 | C5:2 E5:2 G5:4 r:2 G5:2 A5:2 G5:2 | F5:4 C5:4 A4:8 | "
      "A4:2 C#5:2 E5:4 r:2 E5:2 G5:2 E5:2 | F5:4 E5:2 D5:2 A5:8 | Bb5:4 A5:2 G5:2 F5:4 D5:4 | G5:4 F5:2 G5:2 Bb5:8 | "
      "C6:4 Bb5:2 A5:2 G5:4 E5:4 | F5:4 E5:2 F5:2 D5:8 | C#5:4 E5:4", 1, 60},
     {"", 0, 0}, 9},
    {"cells: a lighter skip under a second melody", 105000,
     "F | C | Dm | Bb | F | C | Gm | A | A", &SKIP, 0, 52,
     "R...R.R.....R.F.", 54, GLASS, 46, "", 0, 0,
     {"r:4 C5:2 F5:2 A5:4 G5:2 F5:2 | E5:6 C5:2 G5:8 | r:4 D5:2 F5:2 A5:4 G5:2 F5:2 | F5:6 D5:2 Bb4:8 | "
      "r:4 C5:2 F5:2 C6:4 A5:2 F5:2 | G5:6 E5:2 C6:8 | Bb5:4 A5:2 G5:2 D5:4 G5:4 | E5:8 C#5:4 A4:4 | r:8", 0, 50},
     {"", 0, 0}},
    {"the cellular automaton: busy sixteenth arpeggios and bells", 122000,
     "Dm | Gm | C | F | Bb | Gm | A | A | Dm", &SKIP, 0, 62,
     "R.RR.RR.R.RR.RO.", 60, PAD, 56, "0213021302130213", 4, 44,
     {"", 0, 0},
     {"A5:4 D6:4 F6:8 | G5:4 Bb5:4 D6:8 | G5:4 C6:4 E6:8 | A5:4 C6:4 F6:8 | F5:4 Bb5:4 D6:8 | G5:4 Bb5:4 D6:8 | "
      "A5:4 C#6:4 E6:8 | E6:4 C#6:4 A5:8", 0, 46}},
    {"the sea floor: no drums, a low held bass, glassy pads, a few bells like light through water", 139000,
     "Dm | Bb | F | C | Dm | Bb | Gm | A | Dm | Bb | A", &NO_DRUMS, 0, 0,
     "R...............", 26, GLASS, 30, "", 0, 0,
     {"", 0, 0},
     {"D6:8 r:8 | r:8 D6:8 | C6:8 r:8 | r:8 E5:8 | A5:8 r:8 | r:8 Bb5:8 | G5:8 r:8 | r:8 E6:8 | "
      "F6:8 r:8 | r:16 | E5:16", 0, 24}},
    {"jellyfish: suspended pads over a soft heartbeat, no bass; the dimming triplets are cues below", 161000,
     "Dm | Dm | Bbmaj7 | Bbmaj7 | F | F | C | C | Dm | Dm | Gm | Gm | A | A | A", &PULSE, 0, 20,
     "", 0, GLASS, 30, "", 0, 0,
     {"", 0, 0}, {"", 0, 0}},
    {"evolution: the main theme, the full kit from the third bar, then the answer", 190000,
     "Dm | Bb | F | C | Dm | Bb | Gm | A | Dm | Bb | F | C | Gm | A", &DRIVE, 2, 60,
     "R.R.R.R.R.R.O.R.", 58, PAD, 58, "0120120120120120", 4, 34,
     {THEME " | " ANSWER, 0, 60},
     {"", 0, 0}, 7},
    {"flowers: the theme turns to F major, light drums", 218000,
     "F | C | Dm | Bb | F | C | Bb | C | F | C | Dm", &LIGHT, 0, 56,
     "R...R...R...R.F.", 58, GLASS, 54, "0.1.2.1.0.1.2.1.", 5, 32,
     {"C5:2 F5:2 A5:2 C6:2 A5:4 F5:4 | G5:4 E5:4 C5:8 | D5:2 F5:2 A5:2 D6:2 C6:4 A5:4 | Bb5:4 F5:4 D5:8 | "
      "A5:2 C6:2 A5:2 F5:2 C5:4 F5:4 | E5:4 G5:4 C6:8 | D6:4 C6:2 Bb5:2 F5:8 | E5:4 G5:4 C6:4 E6:4 | "
      "F6:8 C6:4 A5:4 | G5:8 E5:8 | D5:16", 0, 52},
     {"", 0, 0}, 7},
    {"the shore at nightfall: the arrival, half time, darker chords, the arpeggio in eighths, a slow climbing line", 240000,
     "Gm | Dm | Bb | A | Gm | Dm | Bb | C | Gm | Bb | A", &ARRIVE, 0, 64,
     "R.R.R.R.R.R.F.O.", 62, PAD, 64, "0.2.1.2.0.2.1.2.", 4, 48,
     {"D5:8 Bb4:8 | A4:8 F5:8 | F5:12 D5:4 | E5:8 C#5:8 | G5:8 D5:8 | F5:8 A5:8 | Bb5:8 F5:8 | G5:8 E5:8 | "
      "D6:8 Bb5:8 | F5:8 D6:8 | C#6:16", 0, 60},
     {"G5:8 D6:8 | F5:8 A5:8 | D6:8 F6:8 | E6:8 C#6:8 | Bb5:8 G5:8 | A5:8 F5:8 | D6:8 Bb5:8 | E6:8 G6:8 | "
      "D6:8 Bb5:8 | F6:8 D6:8 | C#6:16", 0, 36}, 7},
    {"faces: the theme returns over a thinner kit", 262000,
     "Dm | Bb | F | C | Dm | Bb | Gm | A | A", &LIGHT, 0, 44,
     "R..R..R.R..R..O.", 48, PAD, 36, "", 0, 0,
     {THEME " | r:4", 0, 46},
     {"", 0, 0}},
    {"the galaxy: one more pass, then the last chord fades out before 299.5", 278500,
     "Dm | Bb | F | C | Gm | Bb | Gm | A | Dm | - | -", &PULSE, 0, 28,
     "R...............", 28, GLASS, 32, "", 0, 0,
     {"", 0, 0},
     {"D6:4 A5:4 F5:4 A5:4 | D6:4 Bb5:4 F5:4 D6:4 | C6:4 A5:4 F5:4 C6:4 | G5:4 E5:4 C5:4 G5:4 | "
      "G5:4 Bb5:4 D6:4 G6:4 | F6:4 D6:4 Bb5:4 F5:4 | D6:4 Bb5:4 G5:4 D5:4 | A5:4 C#6:4 E6:4 A6:4 | D6:16", 0, 24}},
};

// The moments the picture is timed to, in ms of the demo: the big bang, the
// amino-acid pulse, and the first strike of each jellyfish triplet (cues below).
static const int accent_ms[] = {17000, 83000, 83500, 84000, 167800, 176500, 185300};

// One-off notes at the moments the picture is timed to, in ms of the demo.
// A time between rows is reached with a note delay (a tick is 10 ms).
struct Cue {
    int ms;
    int channel;
    int instrument;
    const char* note;
    int volume;   // 0..64
};

static const Cue cues[] = {
    // Opening: a riser whose last frame lands on the big bang.
    {13000, CH_FX, RISER, "C-4", 40},
    // A rising snare roll in sixteenths (an odd sixteenth starts 120 ms after its beat's 250 ms mark).
    {16500, CH_SNARE, SNARE, "C-4", 16}, {16620, CH_SNARE, SNARE, "C-4", 20}, {16750, CH_SNARE, SNARE, "C-4", 26}, {16870, CH_SNARE, SNARE, "C-4", 32},
    // 17.0: the big bang.
    {17000, CH_FX, BOOM, "C-4", 64}, {17000, CH_CRASH, CRASH, "C-4", 56}, {17000, CH_PERC, TOM, "C-3", 56},
    // Scene changes get a cymbal; at 139.0 it rings over the life scene fading into the sea.
    {40000, CH_CRASH, CRASH, "C-4", 36}, {63000, CH_CRASH, CRASH, "C-4", 34}, {105000, CH_CRASH, CRASH, "C-4", 34},
    {122000, CH_CRASH, CRASH, "C-4", 34}, {139000, CH_CRASH, CRASH, "C-4", 30}, {190000, CH_CRASH, CRASH, "C-4", 44}, {218000, CH_CRASH, CRASH, "C-4", 32},
    {240000, CH_CRASH, CRASH, "C-4", 32}, {262000, CH_CRASH, CRASH, "C-4", 34}, {278500, CH_CRASH, CRASH, "C-4", 40},
    // The helix winds up: a riser ending on 82.0.
    {78000, CH_FX, RISER, "C-4", 30},
    // 83.0, 83.5, 84.0: the amino-acid pulse, three falling toms on the kick; the last opens the groove.
    {83000, CH_PERC, TOM, "A-3", 64}, {83000, CH_KICK, KICK, "C-4", 60},
    {83500, CH_PERC, TOM, "F-3", 64}, {83500, CH_KICK, KICK, "C-4", 60},
    {84000, CH_PERC, TOM, "D-3", 64}, {84000, CH_KICK, KICK, "C-4", 64}, {84000, CH_CRASH, CRASH, "C-4", 48},
    // Swells on the sea floor.
    {145000, CH_FX, RISER, "C-3", 14}, {153000, CH_FX, RISER, "C-3", 14},
    // The jellyfish dim three times, three bells 250 ms apart each time.
    // A pluck an octave down sharpens each strike.
    {167800, CH_FX, BELL, "A-5", 64}, {168050, CH_PERC, BELL, "D-6", 60}, {168300, CH_FX, BELL, "F-6", 58},
    {167800, CH_ARP, PLUCK, "A-4", 56}, {168050, CH_ARP, PLUCK, "D-5", 50}, {168300, CH_ARP, PLUCK, "F-5", 46},
    {176500, CH_FX, BELL, "G-5", 64}, {176750, CH_PERC, BELL, "C-6", 60}, {177000, CH_FX, BELL, "E-6", 58},
    {176500, CH_ARP, PLUCK, "G-4", 56}, {176750, CH_ARP, PLUCK, "C-5", 50}, {177000, CH_ARP, PLUCK, "E-5", 46},
    {185300, CH_FX, BELL, "A-5", 64}, {185550, CH_PERC, BELL, "C#6", 60}, {185800, CH_FX, BELL, "E-6", 58},
    {185300, CH_ARP, PLUCK, "A-4", 56}, {185550, CH_ARP, PLUCK, "C#5", 50}, {185800, CH_ARP, PLUCK, "E-5", 46},
};
