// plan.h: the soundtrack's dynamic plan, one row per scene of the timeline in
// its order: the short-term loudness the music aims at while the scene leads,
// the mix level its parts are scaled by, and the parts that carry it. The score
// (score.h) has one section per row; the composer refuses a section that plays
// a part its row does not name, or leaves out one it names. The soundtrack test
// measures the rendered module against the loudness column.
#pragma once

// Parts of a section, as the plan names them.
enum Part : unsigned {
    P_DRUMS = 1,    // the kit's groove (cues such as crashes and accents are not counted)
    P_BASS = 2,
    P_PADS = 4,
    P_ARP = 8,
    P_LEAD = 16,    // the lead and its echo
    P_BELLS = 32,   // the section's bell line
};

struct Dynamics {
    const char* scene;   // the timeline's name of the scene
    int lufs;            // short-term loudness aimed at, LUFS: the median of the 3 s windows inside the section
    int level_from;      // percent of the written volumes before the ramp ...
    int level_to;        // ... and at the section's end (cues keep their own volumes)
    int ramp_ms;         // the ramp's length, ending with the section; 0: the whole section
    unsigned parts;
    const char* carried_by;
};

static const Dynamics dynamics[] = {
    {"alku", -27, 25, 85, 0, P_PADS | P_BELLS,
     "a glass chord alone, bells from the third bar; the level grows from 25 to 85 %, a riser and a snare roll meet the hit"},
    {"bigbang", -14, 88, 100, 0, P_DRUMS | P_BASS | P_PADS | P_ARP,
     "a peak: the hit, then full drums, eighth-note bass, saw pads and a running arpeggio, building; a bar's break, then the drop"},
    {"atomi", -15, 88, 100, 0, P_DRUMS | P_BASS | P_PADS | P_ARP | P_LEAD,
     "the bouncing groove with the lead from 48 s, building; a bar's break, then the drop"},
    {"molekyyli", -17, 100, 100, 0, P_DRUMS | P_BASS | P_PADS | P_ARP | P_BELLS,
     "half-time drums, wide pads, an arpeggio in quarters and high bells: a breath between two grooves"},
    {"dna", -16, 85, 100, 0, P_DRUMS | P_BASS | P_PADS | P_ARP,
     "the build-up: a rising snare fill, straight bass, a riser"},
    {"amino", -15, 88, 100, 0, P_DRUMS | P_BASS | P_PADS | P_ARP | P_LEAD,
     "the three accents, then the groove and a melody, building; a bar's break, then the drop"},
    {"solut", -16, 100, 100, 0, P_DRUMS | P_BASS | P_PADS | P_LEAD,
     "a lighter skip under a second melody, no arpeggio"},
    {"life", -14, 100, 70, 1000, P_DRUMS | P_BASS | P_PADS | P_ARP | P_BELLS,
     "a peak: busy sixteenth bass and arpeggios, bells, the full kit; it falls away in the last second as the picture fades to the sea"},
    {"meri", -22, 100, 100, 0, P_BASS | P_PADS | P_BELLS,
     "calm: no drums, a bass note every other bar, glass pads, sparse bells"},
    {"meduusa", -22, 100, 100, 0, P_DRUMS | P_PADS,
     "calm: suspended glass pads over a soft heartbeat; the three bell triplets stand out of it"},
    {"evoluutio", -16, 55, 100, 0, P_DRUMS | P_BASS | P_PADS | P_ARP | P_LEAD,
     "the climb starts: the kit comes in after two bars, the main theme grows over the scene; a bar's break, then the answer drops in"},
    {"kukka", -15, 88, 100, 0, P_DRUMS | P_BASS | P_PADS | P_ARP | P_LEAD,
     "the climb goes on: the theme in F major over light drums, the arpeggio higher; a bar's break, then the drop"},
    {"ranta", -13, 96, 100, 0, P_DRUMS | P_BASS | P_PADS | P_ARP | P_LEAD | P_BELLS,
     "the arrival, the top of the climb: half-time drums under running hats, full saw pads on the darker chords, a slow rising line, bells; a bar's break, then the last drop"},
    {"ihminen", -18, 100, 100, 0, P_DRUMS | P_BASS | P_PADS | P_LEAD,
     "resolving: the theme once more over a thinner kit"},
    {"galaksi", -21, 100, 0, 8000, P_DRUMS | P_BASS | P_PADS | P_BELLS,
     "resolving: a heartbeat, falling bells, a last D minor chord that fades out with the picture"},
};
