// compose.cpp: turns the score (score.h) into rows, shapes their levels by the
// dynamic plan (plan.h), cuts them into patterns and writes the XM file named
// on the command line (default music.xm). Given a second path, it also renders
// the module, prints its loudness per scene and draws the plot of it there.
#include "plan.h"
#include "score.h"
#include "soundcheck.h"
#include "synth.h"
#include "xm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

static void fail(const std::string& where, const std::string& what)
{
    std::fprintf(stderr, "compose: %s: %s\n", where.c_str(), what.c_str());
    std::exit(1);
}

// "A5", "C#6", "Bb4" or tracker style "C-4", "F#3": XM note 1 (C-0) .. 96 (B-7).
static int parse_note(const std::string& text, const std::string& where)
{
    static const int letters[7] = {9, 11, 0, 2, 4, 5, 7};   // A B C D E F G in semitones above C
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') fail(where, "bad note '" + text + "'");
    int semitone = letters[text[0] - 'A'];
    size_t i = 1;
    if (text[i] == '#') semitone++, i++;
    else if (text[i] == 'b') semitone--, i++;
    else if (text[i] == '-') i++;
    if (i + 1 != text.size() || text[i] < '0' || text[i] > '7') fail(where, "bad octave in '" + text + "'");
    int note = (text[i] - '0') * 12 + semitone + 1;
    if (note < 1 || note > 96) fail(where, "note out of range '" + text + "'");
    return note;
}

struct Chord {
    bool silent = true;
    int root = 0;                 // pitch class, C = 0
    std::vector<int> intervals;   // semitones above the root, rising
    std::string name;
};

static Chord parse_chord(const std::string& text, const std::string& where)
{
    Chord c;
    c.name = text;
    if (text == "-") return c;
    static const int letters[7] = {9, 11, 0, 2, 4, 5, 7};
    if (text.empty() || text[0] < 'A' || text[0] > 'G') fail(where, "bad chord '" + text + "'");
    c.silent = false;
    c.root = letters[text[0] - 'A'];
    size_t i = 1;
    if (i < text.size() && text[i] == '#') c.root++, i++;
    else if (i < text.size() && text[i] == 'b') c.root--, i++;
    c.root = (c.root + 12) % 12;
    static const std::map<std::string, std::vector<int>> qualities = {
        {"", {0, 4, 7}}, {"m", {0, 3, 7}}, {"sus2", {0, 2, 7}}, {"sus4", {0, 5, 7}},
        {"7", {0, 4, 7, 10}}, {"m7", {0, 3, 7, 10}}, {"maj7", {0, 4, 7, 11}},
    };
    auto q = qualities.find(text.substr(i));
    if (q == qualities.end()) fail(where, "unknown chord quality in '" + text + "'");
    c.intervals = q->second;
    return c;
}

static std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(s);
    while (std::getline(in, item, sep)) {
        size_t a = item.find_first_not_of(' '), b = item.find_last_not_of(' ');
        out.push_back(a == std::string::npos ? "" : item.substr(a, b - a + 1));
    }
    return out;
}

// A melody as (first row, length in rows, note or 0 for a rest), rows counted from its first bar.
struct Event {
    int row, length, note;
};

static std::vector<Event> parse_line(const char* text, const std::string& where)
{
    std::vector<Event> events;
    std::vector<std::string> bars = split(text, '|');
    int row = 0;
    for (size_t b = 0; b < bars.size(); b++) {
        int used = 0;
        std::istringstream in(bars[b]);
        std::string token;
        while (in >> token) {
            size_t colon = token.find(':');
            if (colon == std::string::npos) fail(where, "note without length '" + token + "'");
            int length = std::atoi(token.c_str() + colon + 1);
            if (length < 1) fail(where, "bad length in '" + token + "'");
            std::string name = token.substr(0, colon);
            int note = name == "r" ? 0 : parse_note(name, where);
            events.push_back({row + used, length, note});
            used += length;
        }
        if (used > 16 || (used != 16 && b + 1 < bars.size()))
            fail(where, "bar " + std::to_string(b + 1) + " lasts " + std::to_string(used) + " sixteenths");
        row += used;
    }
    return events;
}

class Song {
public:
    explicit Song(int rows) : rows_(rows), cells_((size_t)rows * CHANNELS) {}
    int rows() const { return rows_; }
    XmCell& at(int row, int channel) { return cells_[(size_t)row * CHANNELS + channel]; }
    void note(int row, int channel, int note, int instrument, int volume)
    {
        if (row < 0 || row >= rows_) return;
        XmCell& c = at(row, channel);
        c = XmCell();
        c.note = (uint8_t)note;
        c.instrument = (uint8_t)instrument;
        c.volume = (uint8_t)(0x10 + clamp_volume(volume));
    }
    void off(int row, int channel)
    {
        if (row < 0 || row >= rows_) return;
        at(row, channel) = XmCell();
        at(row, channel).note = XM_NOTE_OFF;
    }
    static int clamp_volume(int v) { return v < 0 ? 0 : v > 64 ? 64 : v; }

private:
    int rows_;
    std::vector<XmCell> cells_;
};

// Pitch-class p placed in the octave window starting at note `low`.
static int place(int pitch_class, int low)
{
    int n = low + ((pitch_class - (low - 1) % 12) % 12 + 12) % 12;
    return n;
}

// Rows alternate 12 and 13 ticks of 10 ms: 250 ms a pair.
static int row_ticks(int row) { return row % 2 ? 13 : 12; }
static int row_start_ms(int row) { return row / 2 * 250 + row % 2 * 12 * TICK_MS; }

static const int PAD_LOW = 46;    // pad voices sit between A-3 and G#4
static const int BASS_LOW = 22;   // bass roots sit between A-1 and G#2

static const int DROP_CRASH_VOLUME = 40;   // the crash the kit drops back in with after a break

static int step_volume(char c, int full)
{
    if (c == 'x') return full;
    if (c >= '1' && c <= '9') return full * (c - '0') / 9;
    return 0;
}

// The pads as they sound: the chord held (empty when none) and the bank holding it.
struct PadState {
    std::string chord;
    int bank = 0;
};

// Keys off the sounding bank: its voices fade out by their instrument's fadeout.
static void release_pads(Song& song, int row, PadState& pads)
{
    if (pads.chord.empty()) return;
    for (int v = 0; v < 3; v++) song.off(row, CH_PAD1 + 3 * pads.bank + v);
    pads.chord.clear();
}

static void write_section(Song& song, const Section& s, int end_ms, PadState& pads)
{
    const std::string where = s.scene;
    if (s.start_ms % 500) fail(where, "a section must start on a beat");
    const int first = s.start_ms / ROW_MS, last = end_ms / ROW_MS;   // rows [first, last)
    std::vector<std::string> chord_names = split(s.chords, '|');
    const int bars = (last - first + 15) / 16;
    if ((int)chord_names.size() != bars)
        fail(where, std::to_string(chord_names.size()) + " chords for " + std::to_string(bars) + " bars");

    if (!*s.bass) song.off(first, CH_BASS);
    if (!s.pad) release_pads(song, first, pads);
    for (int b = 0; b < bars; b++) {
        const int row0 = first + 16 * b;
        const int steps = std::min(16, last - row0);
        const bool last_bar = b == bars - 1;
        Chord chord = parse_chord(chord_names[b], where);

        // Drums.
        const Groove& g = *s.drums;
        const bool rest = b == s.break_bar;
        if (!chord.silent && b >= s.drums_from_bar && !rest) {
            const char* snare = (*g.fill && (b % 4 == 3 || last_bar)) ? g.fill : g.snare;
            for (int i = 0; i < steps; i++) {
                if (*g.kick && step_volume(g.kick[i], 1)) song.note(row0 + i, CH_KICK, 49, KICK, step_volume(g.kick[i], s.drums_volume));
                if (*snare && step_volume(snare[i], 1)) song.note(row0 + i, CH_SNARE, 49, SNARE, step_volume(snare[i], s.drums_volume) * 9 / 10);
                if (*g.hat && step_volume(g.hat[i], 1)) song.note(row0 + i, CH_HAT, 49, HAT, step_volume(g.hat[i], s.drums_volume) * 6 / 10);
                if (*g.open_hat && step_volume(g.open_hat[i], 1)) song.note(row0 + i, CH_HAT, 49, OPEN_HAT, step_volume(g.open_hat[i], s.drums_volume) * 5 / 10);
            }
        }

        if (b == s.break_bar + 1 && s.break_bar >= 0) song.note(row0, CH_CRASH, 49, CRASH, DROP_CRASH_VOLUME);

        // Bass over the chord root.
        if (*s.bass) {
            if (chord.silent || rest) {
                song.off(row0, CH_BASS);
            } else {
                int root = place(chord.root, BASS_LOW);
                for (int i = 0; i < steps; i++) {
                    char c = s.bass[i];
                    if (c == 'R') song.note(row0 + i, CH_BASS, root, BASS, s.bass_volume);
                    if (c == 'F') song.note(row0 + i, CH_BASS, root + 7, BASS, s.bass_volume);
                    if (c == 'O') song.note(row0 + i, CH_BASS, root + 12, BASS, s.bass_volume);
                    if (c == '-') song.off(row0 + i, CH_BASS);
                }
            }
        }

        // Pads: three voices in one octave window, held while the chord stays. A
        // new chord (or a new section) is struck on the other bank as this one is
        // keyed off: the old chord fades out under the new one's attack.
        if (s.pad) {
            std::string state = chord.silent ? "" : chord.name + "/" + std::to_string(s.pad);
            if (chord.silent) {
                release_pads(song, row0, pads);
            } else if (state != pads.chord || b == 0) {
                std::vector<int> tones = chord.intervals;
                if (tones.size() > 3) tones.erase(tones.begin());   // the bass has the root
                std::vector<int> voices;
                for (int t : tones) voices.push_back(place((chord.root + t) % 12, PAD_LOW));
                std::sort(voices.begin(), voices.end());
                release_pads(song, row0, pads);
                pads.bank ^= 1;
                for (int v = 0; v < 3; v++) song.note(row0, CH_PAD1 + 3 * pads.bank + v, voices[v], s.pad, s.pad_volume);
                pads.chord = state;
            }
        }

        // Arpeggio of chord tones.
        if (*s.arp && !chord.silent) {
            const int base = s.arp_octave * 12 + chord.root + 1;
            const int n = (int)chord.intervals.size();
            for (int i = 0; i < steps; i++) {
                char c = s.arp[i % std::strlen(s.arp)];
                if (c < '0' || c > '9') continue;
                int k = c - '0';
                song.note(row0 + i, CH_ARP, base + chord.intervals[k % n] + 12 * (k / n), PLUCK, s.arp_volume);
            }
        }
    }

    // Lead: key off when a rest follows or the line ends. Its echo repeats
    // it softer a little later, cut at the section's end.
    if (*s.lead.notes) {
        std::vector<Event> events = parse_line(s.lead.notes, where + " (lead)");
        const int row0 = first + 16 * s.lead.from_bar;
        const int echo_volume = s.lead.volume * ECHO_PERCENT / 100;
        for (size_t i = 0; i < events.size(); i++) {
            const Event& e = events[i];
            if (row0 + e.row >= last) fail(where, "lead runs past the section");
            if (!e.note) continue;
            const int row = row0 + e.row;
            song.note(row, CH_LEAD, e.note, LEAD, s.lead.volume);
            if (row + ECHO_ROWS < last) song.note(row + ECHO_ROWS, CH_ECHO, e.note, LEAD, echo_volume);
            bool followed = i + 1 < events.size() && events[i + 1].note;
            if (!followed) {
                song.off(row + e.length, CH_LEAD);
                song.off(std::min(row + e.length + ECHO_ROWS, last), CH_ECHO);
            }
        }
    }
    // Bells ring out; two channels in turn so each tail overlaps the next.
    if (*s.bells.notes) {
        std::vector<Event> events = parse_line(s.bells.notes, where + " (bells)");
        const int row0 = first + 16 * s.bells.from_bar;
        int turn = 0;
        for (const Event& e : events) {
            if (row0 + e.row >= last) fail(where, "bells run past the section");
            if (!e.note) continue;
            song.note(row0 + e.row, turn ? CH_BELL2 : CH_BELL1, e.note, BELL, s.bells.volume);
            turn ^= 1;
        }
    }
}

// The voices a section plays, as the plan names them.
static unsigned section_voices(const Section& s)
{
    return (s.drums != &NO_DRUMS ? V_DRUMS : 0u) | (*s.bass ? V_BASS : 0u) | (s.pad ? V_PADS : 0u) | (*s.arp ? V_ARP : 0u) |
           (*s.lead.notes ? V_LEAD : 0u) | (*s.bells.notes ? V_BELLS : 0u);
}

// The plan's mix level at a row of a section, in percent.
static double plan_level(const Dynamics& d, int start_ms, int end_ms, int row)
{
    const int ramp_start = d.ramp_ms ? end_ms - d.ramp_ms : start_ms;
    const double u = std::min(1.0, std::max(0.0, (row_start_ms(row) - ramp_start) / (double)(end_ms - ramp_start)));
    return d.level_from + (d.level_to - d.level_from) * u;
}

// Scales every volume the sections wrote by the plan's level at its row. A note
// held through a ramp gets a volume change wherever its scaled volume moves.
static void apply_levels(Song& song, const std::vector<double>& level)
{
    for (int ch = 0; ch < CHANNELS; ch++) {
        int base = -1, written = -1;   // the sounding note's written volume, and what it plays at now
        for (int r = 0; r < song.rows(); r++) {
            XmCell& c = song.at(r, ch);
            if (c.note == XM_NOTE_OFF) {
                base = -1;
            } else if (c.note && c.volume >= 0x10) {
                base = c.volume - 0x10;
                written = Song::clamp_volume((int)std::lround(base * level[r] / 100.0));
                c.volume = (uint8_t)(0x10 + written);
            } else if (!c.note && !c.volume && base >= 0) {
                int v = Song::clamp_volume((int)std::lround(base * level[r] / 100.0));
                if (v != written) c.volume = (uint8_t)(0x10 + v), written = v;
            }
        }
    }
}

int main(int argc, char** argv)
{
    const char* out = argc > 1 ? argv[1] : "music.xm";
    const char* plot = argc > 2 ? argv[2] : nullptr;
    XmModule m;
    m.name = "Quenvale";
    m.channels = CHANNELS;
    m.speed = row_ticks(0);
    m.bpm = 250;    // 10 ms ticks
    m.instruments = make_instruments();
    if ((int)m.instruments.size() != INSTRUMENT_COUNT) fail("instruments", "count does not match the list");

    if (SONG_END_MS % ROW_MS) fail("song", "the end must fall on a row");
    Song song(SONG_END_MS / ROW_MS);
    const int count = (int)(sizeof sections / sizeof sections[0]);
    PadState pads;
    if (count != (int)(sizeof dynamics / sizeof dynamics[0])) fail("plan", "one row per section, please");
    std::vector<double> level(song.rows(), 100.0);
    for (int i = 0; i < count; i++) {
        int end = i + 1 < count ? sections[i + 1].start_ms : SONG_END_MS;
        if (end <= sections[i].start_ms) fail(sections[i].scene, "sections out of order");
        const Dynamics& d = dynamics[i];
        if (section_voices(sections[i]) != d.voices)
            fail(sections[i].scene, std::string("plays other voices than the plan's row for ") + d.scene + " names");
        if (d.ramp_ms < 0 || d.ramp_ms > end - sections[i].start_ms) fail(d.scene, "the ramp is longer than the section");
        write_section(song, sections[i], end, pads);
        for (int r = sections[i].start_ms / ROW_MS; r < end / ROW_MS; r++) level[r] = plan_level(d, sections[i].start_ms, end, r);
    }
    apply_levels(song, level);

    for (const Cue& c : cues) {
        std::string where = "cue at " + std::to_string(c.ms) + " ms";
        if (c.ms % TICK_MS) fail(where, "not on a tick");
        int row = 0;
        while (row + 1 < song.rows() && row_start_ms(row + 1) <= c.ms) row++;
        int delay = (c.ms - row_start_ms(row)) / TICK_MS;
        song.note(row, c.channel, parse_note(c.note, where), c.instrument, c.volume);
        if (delay) {
            song.at(row, c.channel).effect = 0x0E;                    // extended effect
            song.at(row, c.channel).param = (uint8_t)(0xD0 | delay);  // EDx: note delay by x ticks
        }
    }

    for (int r = 0; r < song.rows(); r++) {
        song.at(r, CH_TEMPO).effect = 0x0F;   // Fxx below 0x20: ticks per row
        song.at(r, CH_TEMPO).param = (uint8_t)row_ticks(r);
    }

    // Panning rides on each note, since a new note resets it to the sample's.
    for (int r = 0; r < song.rows(); r++)
        for (int ch = 0; ch < CHANNELS; ch++) {
            XmCell& c = song.at(r, ch);
            if (c.note >= 1 && c.note <= 96 && c.instrument && !c.effect && channel_pan[ch] != 128) {
                c.effect = 0x08;
                c.param = (uint8_t)channel_pan[ch];
            }
        }

    // Patterns of up to 64 rows that never straddle a section; repeats share one pattern.
    std::vector<int> cuts;
    for (int i = 0; i < count; i++) cuts.push_back(sections[i].start_ms / ROW_MS);
    cuts.push_back(song.rows());
    for (size_t i = 0; i + 1 < cuts.size(); i++) {
        for (int r = cuts[i]; r < cuts[i + 1]; r += 64) {
            XmPattern p;
            p.rows = std::min(64, cuts[i + 1] - r);
            for (int k = 0; k < p.rows; k++)
                for (int ch = 0; ch < CHANNELS; ch++) p.cells.push_back(song.at(r + k, ch));
            int index = -1;
            for (size_t j = 0; j < m.patterns.size() && index < 0; j++) {
                const XmPattern& q = m.patterns[j];
                if (q.rows == p.rows && std::memcmp(q.cells.data(), p.cells.data(), p.cells.size() * sizeof(XmCell)) == 0) index = (int)j;
            }
            if (index < 0) {
                index = (int)m.patterns.size();
                m.patterns.push_back(p);
            }
            m.orders.push_back(index);
        }
    }

    std::string error;
    std::vector<uint8_t> bytes = xm_write(m, error);
    if (bytes.empty()) fail(out, error);
    FILE* f = std::fopen(out, "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) fail(out, "cannot write");
    std::printf("%s: %zu bytes, %d channels, %zu patterns, %zu orders, %zu instruments\n", out, bytes.size(), m.channels,
                m.patterns.size(), m.orders.size(), m.instruments.size());
    if (!plot) return 0;

    std::vector<float> audio = render_module(std::vector<char>(bytes.begin(), bytes.end()), SOUNDCHECK_RATE);
    if (audio.empty()) fail(out, "libopenmpt does not play it");
    Loudness l = measure_loudness(audio.data(), audio.size() / 2, SOUNDCHECK_RATE);
    std::vector<SceneLoudness> scenes = scene_loudness(l);
    print_figures(stdout, l, scenes);
    print_faults(stdout, find_faults(audio.data(), audio.size() / 2, SOUNDCHECK_RATE), measure_climb(l));
    if (!write_loudness_plot(plot, PLOT_FONT, l, scenes, error)) fail(plot, error);
    std::printf("%s: short-term loudness over %.1f s\n", plot, audio.size() / 2.0 / SOUNDCHECK_RATE);
    return 0;
}
