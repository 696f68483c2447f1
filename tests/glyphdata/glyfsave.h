/*
 * Turns one font file into another with a rebuilt outline table. The data runs from the file
 * through a glyph repository, where the caller's hook may change it, and back out as new glyf and
 * loca bytes. Those bytes are then scanned for the largest glyph, program and stack depth, so the
 * scan has to come after the rebuild and before the buffers are freed. A failing step ends the
 * work with its status and the name of the call that failed, and the font is closed on each of
 * those ways out.
 */
#pragma once
// A TrueType font saved with its 'glyf' and 'loca' rebuilt by the glyph
// repository (stripped of instructions, or autohinted): the tables replaced,
// head.indexToLocFormat set and the maxp maxima raised to what the new
// glyphs need, as the font file node does on save.
#include "sfntfile.h"
#include "sfntglyf.h"
#include "sfntnum.h"
#include "uglrepository.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace glyfsave {

inline uint16_t get16(const uint8_t *p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

inline void set16(uint8_t *p, int v)
{
    p[0] = uint8_t((v >> 8) & 0xFF);
    p[1] = uint8_t(v & 0xFF);
}

// Swaps in a private copy of the bytes, because the callers' buffers are locals or are freed soon
// after. The four extra zeroed bytes leave room behind the data for padding to a four-byte
// boundary, while the entry keeps the true length.
inline bool replace(SfntFont *font, const char *tag, const uint8_t *bytes, uint32_t length)
{
    const uint32_t t = SfntStringToTag(tag);
    SfntRemoveTable(font, t);
    auto *copy = static_cast<uint8_t *>(std::calloc(size_t(length) + 4, 1));
    if (!copy)
        return false;
    if (length)
        std::memcpy(copy, bytes, length);
    SfntTableEntry e{copy, t, 0, 0, length};
    return SfntAddTable(font, &e) == 0;
}

// Values the glyph program pushes at its start: the depth it needs.
inline int pushedValues(const uint8_t *code, uint16_t length)
{
    // Counts only the unbroken run of pushes at the start, since any other opcode may pop. The
    // bytes B1 05 07 give n = 2 and step 3 bytes on; B9 also gives 2 but steps 5, its values being
    // words.
    int values = 0;
    for (uint32_t i = 0; i < length;) {
        const uint8_t op = code[i];
        if (op == 0x40 || op == 0x41) {
            if (i + 1 >= length)
                break;
            const int n = code[i + 1];
            values += n;
            i += 2 + uint32_t(n) * (op == 0x40 ? 1 : 2);
        } else if (op >= 0xB0 && op <= 0xBF) {
            const int n = (op & 7) + 1;
            values += n;
            i += 1 + uint32_t(n) * (op < 0xB8 ? 1 : 2);
        } else {
            break;
        }
    }
    return values;
}

struct Result {
    SfntStatus rc = 0;
    std::string why;
    uint32_t glyphs = 0;
};

// Reads in, rebuilds glyf and loca with the operation flags and writes out.
// A repository hook may mark glyphs before the write.
template <class Prepare> Result save(const std::string &in, const std::string &out, uint32_t flags, Prepare prepare)
{
    Result r;
    SfntFont *font = nullptr;
    if ((r.rc = SfntRead(&font, in.c_str()))) {
        r.why = "SfntRead";
        return r;
    }
    SfntTableEntry *glyf = nullptr, *loca = nullptr, *head = nullptr, *maxp = nullptr;
    SfntFindTable(font, SfntStringToTag("glyf"), &glyf);
    SfntFindTable(font, SfntStringToTag("loca"), &loca);
    SfntFindTable(font, SfntStringToTag("head"), &head);
    SfntFindTable(font, SfntStringToTag("maxp"), &maxp);
    UGLRepository *repo = nullptr;
    const int format = int16_t(get16(head->data + 50));
    const int units = get16(head->data + 18);
    if ((r.rc = uglExtIntGlyfData(glyf->data, glyf->length, loca->data, loca->length, format, units, &repo))) {
        r.why = "uglExtIntGlyfData";
        SfntClose(&font);
        return r;
    }
    prepare(repo);
    uint8_t *g = nullptr, *l = nullptr;
    uint32_t gl = 0, ll = 0;
    int newFormat = 0;
    int unitsPerEm = 0;
    r.rc = uglIntExtGlyfData(repo, flags, &g, &gl, &l, &ll, &newFormat, &unitsPerEm);
    r.glyphs = uglGetGlyphCount(repo);
    uglDelete(&repo);
    if (r.rc) {
        r.why = "uglIntExtGlyfData";
        SfntClose(&font);
        return r;
    }
    // The maxima of the new glyphs.
    LocaTable table{};
    SfntExtIntLoca(&table, l, ll, int16_t(newFormat), gl);
    uint32_t maxima[25] = {};
    int16_t box[4] = {};
    uglGlyfMaxima(g, gl, table.offsets, table.count ? table.count - 1 : 0, maxima, box);
    int stack = 0, instructions = 0;
    for (uint32_t i = 0; i + 1 < table.count; ++i) {
        uint32_t length = 0;
        const uint8_t *glyph = ttGlyphData(g, gl, table.offsets, table.count, i, &length);
        // The first word of a glyph is its contour count: negative for a composite, so only simple
        // glyphs add to the stack and program maxima.
        if (!glyph || int16_t(get16(glyph)) <= 0)
            continue;
        uint16_t count = 0;
        const uint8_t *code = ttGlyphInstructions(glyph, length, &count);
        instructions = std::max<int>(instructions, count);
        if (code)
            stack = std::max(stack, pushedValues(code, count));
    }
    SfntFreeLoca(&table);
    // Edited as copies, because replace removes the table it is about to write anew. The lengths
    // are taken here for the same reason.
    uint8_t headBytes[64] = {}, maxpBytes[64] = {};
    std::memcpy(headBytes, head->data, std::min<uint32_t>(head->length, 64));
    const uint32_t headLength = head->length, maxpLength = maxp->length;
    std::memcpy(maxpBytes, maxp->data, std::min<uint32_t>(maxp->length, 64));
    set16(headBytes + 50, newFormat);
    // A version 0.5 maxp has 6 bytes and none of these fields; version 1.0 has 32.
    if (maxpLength >= 32) {
        // A maximum never shrinks: a stored 40 stays 40 for a new 30 and becomes 55 for a new 55.
        // Values above 65535 are capped to fit the field.
        const auto raise = [&](int at, uint32_t v) { set16(maxpBytes + at, int(std::max<uint32_t>(get16(maxpBytes + at), std::min<uint32_t>(v, 0xFFFF)))); };
        raise(6, maxima[0]);
        raise(8, maxima[1]);
        raise(10, maxima[2]);
        raise(12, maxima[3]);
        raise(24, uint32_t(stack));
        raise(26, uint32_t(instructions));
    }
    const bool ok = replace(font, "glyf", g, gl) && replace(font, "loca", l, ll) &&
                    replace(font, "head", headBytes, headLength) && replace(font, "maxp", maxpBytes, maxpLength);
    std::free(g);
    std::free(l);
    if (!ok) {
        r.rc = 7002;
        r.why = "replace";
    } else if ((r.rc = SfntWrite(font, out.c_str()))) {
        r.why = "SfntWrite";
    }
    SfntClose(&font);
    return r;
}

inline Result save(const std::string &in, const std::string &out, uint32_t flags)
{
    return save(in, out, flags, [](UGLRepository *) {});
}

} // namespace glyfsave
