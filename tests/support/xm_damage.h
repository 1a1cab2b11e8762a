// xm_damage.h: damaged copies of an XM module for the music fuzz tests: cuts,
// bit flips, random bytes and size fields claiming far more than the file holds.
// Deterministic: the same module gives the same cases in the same order.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A little-endian size or count field of the module: where it is and how wide.
struct XmField {
    size_t offset;
    int bytes;   // 2 or 4
    std::string what;
};

// The size and count fields of every header of a well-formed module, in file order.
inline std::vector<XmField> xm_fields(const std::vector<unsigned char>& m)
{
    auto u16 = [&](size_t p) { return (size_t)(m[p] | m[p + 1] << 8); };
    auto u32 = [&](size_t p) { return (size_t)m[p] | (size_t)m[p + 1] << 8 | (size_t)m[p + 2] << 16 | (size_t)m[p + 3] << 24; };
    std::vector<XmField> f;
    if (m.size() < 80) return f;
    f.push_back({60, 4, "header size"});
    f.push_back({64, 2, "song length"});
    f.push_back({68, 2, "channels"});
    f.push_back({70, 2, "patterns"});
    f.push_back({72, 2, "instruments"});
    size_t pos = 60 + u32(60);
    for (size_t i = 0, n = u16(70); i < n && pos + 9 <= m.size(); i++) {
        std::string p = "pattern " + std::to_string(i);
        f.push_back({pos, 4, p + " header size"});
        f.push_back({pos + 5, 2, p + " rows"});
        f.push_back({pos + 7, 2, p + " data size"});
        pos += u32(pos) + u16(pos + 7);
    }
    for (size_t i = 0, n = u16(72); i < n && pos + 29 <= m.size(); i++) {
        std::string in = "instrument " + std::to_string(i + 1);
        f.push_back({pos, 4, in + " header size"});
        f.push_back({pos + 27, 2, in + " samples"});
        size_t samples = u16(pos + 27);
        if (samples == 0) {
            pos += u32(pos);
            continue;
        }
        f.push_back({pos + 29, 4, in + " sample header size"});
        size_t sh = u32(pos + 29), h = pos + u32(pos), data = 0;
        for (size_t s = 0; s < samples && h + s * sh + 12 <= m.size(); s++) {
            std::string sn = in + " sample " + std::to_string(s);
            f.push_back({h + s * sh, 4, sn + " length"});
            f.push_back({h + s * sh + 4, 4, sn + " loop start"});
            f.push_back({h + s * sh + 8, 4, sn + " loop length"});
            data += u32(h + s * sh);
        }
        pos = h + samples * sh + data;
    }
    return f;
}

// xorshift32: the cases must not change between runs.
struct DamageRandom {
    uint32_t s = 2463534242u;
    uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    size_t below(size_t n) { return n ? next() % n : 0; }
};

// Calls fn(name, data, size) for each damaged copy of `good` (about 3000 of them).
// Copies of the whole module are damaged in place and mended after each call, so
// `data` is only valid during the call.
template <class Fn>
void for_each_damaged_xm(const std::vector<unsigned char>& good, Fn fn)
{
    DamageRandom rnd;
    std::vector<XmField> fields = xm_fields(good);
    // The song header, the pattern headers and the pattern data come first; the
    // instrument and sample headers sit between the sample data that follows.
    size_t patterns_end = good.size();
    for (const XmField& f : fields)
        if (f.what.rfind("instrument", 0) == 0) {
            patterns_end = f.offset;
            break;
        }
    auto near_a_field = [&]() {
        const XmField& f = fields[rnd.below(fields.size())];
        size_t at = f.offset + rnd.below(48);
        return at < good.size() ? at : good.size() - 1;
    };
    std::vector<unsigned char> b = good;
    // Calls fn on b after changing the bytes at `at` with `change`, then mends them.
    auto damaged = [&](const std::string& name, const std::vector<size_t>& at, auto change) {
        for (size_t p : at) change(b[p]);
        fn(name, b.data(), b.size());
        for (size_t p : at) b[p] = good[p];
    };

    fn("zero-length", good.data(), 0);

    // Cuts: on and around every field, then anywhere.
    auto cut = [&](size_t at) {
        if (at < good.size()) fn("cut at " + std::to_string(at), good.data(), at);
    };
    for (size_t at : {1ul, 16ul, 17ul, 59ul, 60ul, 64ul, 79ul, 80ul}) cut(at);
    for (const XmField& f : fields)
        for (size_t d : {0, 1, 2, 3, 4}) cut(f.offset + d);
    for (int i = 0; i < 300; i++) cut(1 + rnd.below(good.size() - 1));
    cut(good.size() - 1);

    // Size fields claiming huge, negative-looking, off-by-one or zero sizes.
    const uint32_t claims[] = {0, 1, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, (uint32_t)good.size(),
                               (uint32_t)good.size() + 1};
    for (const XmField& f : fields)
        for (uint32_t v : claims) {
            std::vector<size_t> at;
            for (int k = 0; k < f.bytes; k++) at.push_back(f.offset + k);
            size_t k = 0;
            damaged(f.what + " = " + std::to_string(v), at, [&](unsigned char& c) { c = (unsigned char)(v >> (8 * k++)); });
        }

    // Bit flips: most in the headers, where they change the layout, some anywhere.
    for (int i = 0; i < 1200 && !fields.empty(); i++) {
        size_t at = i % 2 ? near_a_field() : rnd.below(patterns_end);
        int bit = (int)rnd.below(8);
        damaged("bit " + std::to_string(bit) + " of byte " + std::to_string(at), {at},
                [&](unsigned char& c) { c ^= (unsigned char)(1 << bit); });
    }
    for (int i = 0; i < 300; i++) {
        std::vector<size_t> at(2 + rnd.below(30));
        for (size_t& p : at) p = rnd.below(b.size());
        damaged(std::to_string(at.size()) + " bit flips, case " + std::to_string(i), at,
                [&](unsigned char& c) { c ^= (unsigned char)(1 << rnd.below(8)); });
    }
    for (int i = 0; i < 200 && !fields.empty(); i++) {
        std::vector<size_t> at;
        for (size_t k = near_a_field(), n = 1 + rnd.below(64); n > 0 && k < b.size(); k++, n--) at.push_back(k);
        damaged(std::to_string(at.size()) + " random bytes at " + std::to_string(at[0]), at,
                [&](unsigned char& c) { c = (unsigned char)rnd.next(); });
    }

    // Random files, bare and behind the XM signature.
    for (int i = 0; i < 300; i++) {
        std::vector<unsigned char> r(rnd.below(4096));
        for (unsigned char& c : r) c = (unsigned char)rnd.next();
        if (i % 2 && r.size() >= 17) std::memcpy(r.data(), "Extended Module: ", 17);
        fn("random file " + std::to_string(i) + (i % 2 ? " with the signature" : ""), r.data(), r.size());
    }
    // The real song and pattern headers followed by random bytes.
    for (int i = 0; i < 100; i++) {
        size_t keep = rnd.below(patterns_end);
        std::vector<unsigned char> r(good.begin(), good.begin() + keep);
        r.resize(keep + rnd.below(65536));
        for (size_t k = keep; k < r.size(); k++) r[k] = (unsigned char)rnd.next();
        fn("headers to " + std::to_string(keep) + " then random", r.data(), r.size());
    }
}
