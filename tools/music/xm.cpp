// xm.cpp: writes the XM layout: header, packed patterns, instruments with
// their sample headers and delta-coded 16-bit sample data.
#include "xm.h"

#include <cmath>
#include <cstring>

static void put8(std::vector<uint8_t>& o, int v) { o.push_back((uint8_t)v); }
static void put16(std::vector<uint8_t>& o, int v)
{
    o.push_back((uint8_t)(v & 0xff));
    o.push_back((uint8_t)((v >> 8) & 0xff));
}
static void put32(std::vector<uint8_t>& o, uint32_t v)
{
    for (int i = 0; i < 4; i++) o.push_back((uint8_t)(v >> (8 * i)));
}
// A fixed-width text field, padded with zeros (cut if too long).
static void put_text(std::vector<uint8_t>& o, const std::string& s, size_t width, char pad = 0)
{
    for (size_t i = 0; i < width; i++) o.push_back((uint8_t)(i < s.size() ? s[i] : pad));
}

void xm_tune(XmSample& s, int note, double target_hz, double rate, double sample_hz)
{
    // Linear table: note n with relative note r and finetune f plays the
    // sample at 8363 * 2^((n - 49 + r) / 12 + f / 1536) frames per second.
    double semis = 12.0 * std::log2(target_hz * rate / (sample_hz * 8363.0)) - (note - 49);
    int r = (int)std::floor(semis + 0.5);
    int f = (int)std::floor((semis - r) * 128.0 + 0.5);
    if (f > 127) f = 127;
    s.relative_note = r;
    s.finetune = f;
}

static std::vector<uint8_t> pack(const XmPattern& p)
{
    std::vector<uint8_t> o;
    for (const XmCell& c : p.cells) {
        int mask = (c.note ? 1 : 0) | (c.instrument ? 2 : 0) | (c.volume ? 4 : 0) | (c.effect ? 8 : 0) | (c.param ? 16 : 0);
        if (mask == 31) {
            // Every field present: the unpacked form is one byte shorter.
            put8(o, c.note); put8(o, c.instrument); put8(o, c.volume); put8(o, c.effect); put8(o, c.param);
            continue;
        }
        put8(o, 0x80 | mask);
        if (c.note) put8(o, c.note);
        if (c.instrument) put8(o, c.instrument);
        if (c.volume) put8(o, c.volume);
        if (c.effect) put8(o, c.effect);
        if (c.param) put8(o, c.param);
    }
    return o;
}

std::vector<uint8_t> xm_write(const XmModule& m, std::string& error)
{
    std::vector<uint8_t> o;
    if (m.channels < 1 || m.channels > 32 || m.orders.empty() || m.orders.size() > 256 ||
        m.patterns.size() > 256 || m.instruments.size() > 128) {
        error = "channel, order, pattern or instrument count out of range";
        return {};
    }
    put_text(o, "Extended Module: ", 17);
    put_text(o, m.name, 20);
    put8(o, 0x1a);
    put_text(o, "quenvale composer", 20, ' ');
    put16(o, 0x0104);
    put32(o, 276);   // header size from this field: 20 bytes of fields + 256 orders
    put16(o, (int)m.orders.size());
    put16(o, 0);     // restart position; the song does not loop
    put16(o, m.channels);
    put16(o, (int)m.patterns.size());
    put16(o, (int)m.instruments.size());
    put16(o, 1);     // linear frequency table
    put16(o, m.speed);
    put16(o, m.bpm);
    for (int i = 0; i < 256; i++) put8(o, i < (int)m.orders.size() ? m.orders[i] : 0);

    for (const XmPattern& p : m.patterns) {
        if (p.rows < 1 || p.rows > 256 || (int)p.cells.size() != p.rows * m.channels) {
            error = "pattern size out of range";
            return {};
        }
        std::vector<uint8_t> data = pack(p);
        put32(o, 9);
        put8(o, 0);
        put16(o, p.rows);
        put16(o, (int)data.size());
        o.insert(o.end(), data.begin(), data.end());
    }

    for (const XmInstrument& in : m.instruments) {
        const XmSample& s = in.sample;
        const XmEnvelope& env = in.volume_envelope;
        if (env.points.size() > 12) {
            error = "instrument '" + in.name + "' has more than 12 envelope points";
            return {};
        }
        put32(o, 263);   // instrument header size, the sample header follows it
        put_text(o, in.name, 22);
        put8(o, 0);
        put16(o, 1);     // one sample
        put32(o, 40);    // sample header size
        for (int i = 0; i < 96; i++) put8(o, 0);   // every note plays sample 0
        for (int i = 0; i < 12; i++) {
            bool used = i < (int)env.points.size();
            put16(o, used ? env.points[i].first : 0);
            put16(o, used ? env.points[i].second : 0);
        }
        for (int i = 0; i < 24; i++) put16(o, 0);  // no panning envelope
        put8(o, (int)env.points.size());
        put8(o, 0);
        put8(o, env.sustain < 0 ? 0 : env.sustain);
        put8(o, 0); put8(o, 0);                      // volume loop start, end
        put8(o, 0); put8(o, 0); put8(o, 0);          // panning sustain, loop start, end
        put8(o, (env.points.empty() ? 0 : 1) | (env.sustain >= 0 ? 2 : 0));
        put8(o, 0);
        put8(o, in.vibrato_type); put8(o, in.vibrato_sweep); put8(o, in.vibrato_depth); put8(o, in.vibrato_rate);
        put16(o, in.fadeout);
        for (int i = 0; i < 22; i++) put8(o, 0);   // reserved

        put32(o, (uint32_t)(s.data.size() * 2));   // lengths in bytes for 16-bit data
        put32(o, (uint32_t)(s.loop_length ? s.loop_start * 2 : 0));
        put32(o, (uint32_t)(s.loop_length * 2));
        put8(o, s.volume);
        put8(o, (uint8_t)(int8_t)s.finetune);
        put8(o, 0x10 | (s.loop_length ? 1 : 0));   // 16-bit, forward loop
        put8(o, s.panning);
        put8(o, (uint8_t)(int8_t)s.relative_note);
        put8(o, 0);
        put_text(o, s.name, 22);
        int16_t previous = 0;
        for (int16_t v : s.data) {
            put16(o, (uint16_t)(v - previous));
            previous = v;
        }
    }
    return o;
}
