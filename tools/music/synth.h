// synth.h: the soundtrack's instruments, synthesised from formulas and a
// seeded noise generator, so every run gives the same samples.
#pragma once

#include "xm.h"

#include <vector>

// Instrument numbers as the patterns use them (1-based, in the order built).
enum Instrument {
    KICK = 1,   // sine with a falling pitch and a click
    SNARE,      // two tones and band-passed noise
    HAT,        // closed hi-hat: short high-passed noise
    OPEN_HAT,   // open hi-hat
    CRASH,      // cymbal wash
    TOM,        // low tom for the accents
    BOOM,       // the big bang: sub sweep and noise burst
    RISER,      // noise through a rising band-pass, 4 s, ends on its last frame
    BASS,       // filtered saw over a sine sub, looped
    PAD,        // three detuned filtered saws, looped
    GLASS,      // soft detuned triangles with an octave, looped
    LEAD,       // detuned pulse with delayed vibrato, looped
    PLUCK,      // plucked string: harmonics that die away faster the higher they are
    BELL,       // FM bell, inharmonic partials
    INSTRUMENT_COUNT = BELL
};

std::vector<XmInstrument> make_instruments();
