// plan.h: the soundtrack's dynamic plan, one row per scene of the timeline in
// its order: the short-term loudness the music aims at while the scene leads,
// the mix level its voices are scaled by, and the voices that carry it. The score
// (score.h) has one section per row; the composer refuses a section that plays
// a voice its row does not name, or leaves out one it names. The soundtrack test
// measures the rendered module against the loudness column.
#pragma once

// The voices of a section (its musical parts), as the plan names them.
enum Voice : unsigned {
    V_DRUMS = 1,    // the kit's groove (cues such as crashes and accents are not counted)
    V_BASS = 2,
    V_PADS = 4,
    V_ARP = 8,
    V_LEAD = 16,    // the lead and its echo
    V_BELLS = 32,   // the section's bell line
};

struct Dynamics {
    const char* scene;   // the timeline's name of the scene
    int lufs;            // short-term loudness aimed at, LUFS: the median of the 3 s windows inside the section
    int level_from;      // percent of the written volumes before the ramp ...
    int level_to;        // ... and at the section's end (cues keep their own volumes)
    int ramp_ms;         // the ramp's length, ending with the section; 0: the whole section
    unsigned voices;     // the Voice bits the section plays
    const char* carried_by;
};

static const Dynamics dynamics[] = {
    {"alku", -27, 25, 85, 0, V_PADS | V_BELLS,
     "a glass chord alone, bells from the third bar; the level grows from 25 to 85 %, a riser and a snare roll meet the hit"},
    {"bigbang", -14, 88, 100, 0, V_DRUMS | V_BASS | V_PADS | V_ARP,
     "a peak: the hit, then full drums, eighth-note bass, saw pads and a running arpeggio, building; a bar's break, then the drop"},
    {"atomi", -15, 88, 100, 0, V_DRUMS | V_BASS | V_PADS | V_ARP | V_LEAD,
     "the bouncing groove with the lead from 48 s, building; a bar's break, then the drop"},
    {"molekyyli", -17, 100, 100, 0, V_DRUMS | V_BASS | V_PADS | V_ARP | V_BELLS,
     "half-time drums, wide pads, an arpeggio in quarters and high bells: a breath between two grooves"},
    {"dna", -16, 85, 100, 0, V_DRUMS | V_BASS | V_PADS | V_ARP,
     "the build-up: a rising snare fill, straight bass, a riser"},
    {"amino", -15, 88, 100, 0, V_DRUMS | V_BASS | V_PADS | V_ARP | V_LEAD,
     "the three accents, then the groove and a melody, building; a bar's break, then the drop"},
    {"solut", -16, 100, 100, 0, V_DRUMS | V_BASS | V_PADS | V_LEAD,
     "a lighter skip under a second melody, no arpeggio"},
    {"life", -14, 100, 70, 1000, V_DRUMS | V_BASS | V_PADS | V_ARP | V_BELLS,
     "a peak: busy sixteenth bass and arpeggios, bells, the full kit; it falls away in the last second as the picture fades to the sea"},
    {"meri", -22, 100, 100, 0, V_BASS | V_PADS | V_BELLS,
     "calm: no drums, a bass note every other bar, glass pads, sparse bells"},
    {"meduusa", -22, 100, 100, 0, V_DRUMS | V_PADS,
     "calm: suspended glass pads over a soft heartbeat; the three bell triplets stand out of it"},
    {"evoluutio", -16, 55, 100, 0, V_DRUMS | V_BASS | V_PADS | V_ARP | V_LEAD,
     "the climb starts: the kit comes in after two bars, the main theme grows over the scene; a bar's break, then the answer drops in"},
    {"kukka", -15, 88, 100, 0, V_DRUMS | V_BASS | V_PADS | V_ARP | V_LEAD,
     "the climb goes on: the theme in F major over light drums, the arpeggio higher; a bar's break, then the drop"},
    {"ranta", -13, 96, 100, 0, V_DRUMS | V_BASS | V_PADS | V_ARP | V_LEAD | V_BELLS,
     "the arrival, the top of the climb: half-time drums under running hats, full saw pads on the darker chords, a slow rising line, bells; a bar's break, then the last drop"},
    {"ihminen", -18, 100, 100, 0, V_DRUMS | V_BASS | V_PADS | V_LEAD,
     "resolving: the theme once more over a thinner kit"},
    {"galaksi", -21, 100, 0, 8000, V_DRUMS | V_BASS | V_PADS | V_BELLS,
     "resolving: a heartbeat, falling bells, a last D minor chord that fades out with the picture"},
};
