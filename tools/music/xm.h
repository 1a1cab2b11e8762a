// xm.h: a FastTracker 2 module (XM version 0x0104) in memory, and its writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

const int XM_NOTE_OFF = 97;   // key off; notes are 1 (C-0) to 96 (B-7)

// One pattern cell. Zero fields are left out of the packed pattern.
struct XmCell {
    uint8_t note = 0;         // 1..96, XM_NOTE_OFF, or 0 for none
    uint8_t instrument = 0;   // 1-based, 0 for none
    uint8_t volume = 0;       // volume column: 0x10 + 0..64 sets the volume, 0 for none
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct XmPattern {
    int rows = 64;                  // 1..256
    std::vector<XmCell> cells;      // rows x channels, row-major
};

struct XmEnvelope {
    std::vector<std::pair<int, int>> points;   // (tick, value 0..64), at most 12, ticks rising
    int sustain = -1;                          // point index held until key off, or -1
};

struct XmSample {
    std::string name;
    std::vector<int16_t> data;   // 16-bit PCM
    int loop_start = 0;          // in frames; loop_length 0 means no loop
    int loop_length = 0;
    int volume = 64;             // 0..64
    int panning = 128;           // 0..255
    int relative_note = 0;       // semitones added to the played note
    int finetune = 0;            // 1/128 semitone, -128..127
};

struct XmInstrument {
    std::string name;
    XmSample sample;             // one sample for all notes
    XmEnvelope volume_envelope;  // empty: no envelope (key off then cuts the note)
    int fadeout = 0;             // volume lost per tick after key off, of 65536
    int vibrato_type = 0, vibrato_sweep = 0, vibrato_depth = 0, vibrato_rate = 0;
};

struct XmModule {
    std::string name;
    int channels = 8;
    int speed = 6;               // ticks per row
    int bpm = 125;               // a tick lasts 2.5 / bpm seconds
    std::vector<XmPattern> patterns;
    std::vector<int> orders;     // pattern index per song position, at most 256
    std::vector<XmInstrument> instruments;
};

// Relative note and finetune that make `note` (1-based XM note) sound at
// `target_hz` for a sample recorded at `rate` frames per second whose
// content has the pitch `sample_hz`. Linear frequency table.
void xm_tune(XmSample& s, int note, double target_hz, double rate, double sample_hz);

// The whole file; empty with `error` set when the module breaks a format limit.
std::vector<uint8_t> xm_write(const XmModule& m, std::string& error);
