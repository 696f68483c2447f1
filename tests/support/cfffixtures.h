#pragma once
// Small CFF tables built in the tests, and the 'CFF ' table of a real font.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void putOffset(Bytes &out, uint32_t v, int offSize)
{
    for (int i = offSize - 1; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

inline Bytes cffIndex(const std::vector<Bytes> &items)
{
    Bytes out;
    out.push_back(uint8_t(items.size() >> 8));
    out.push_back(uint8_t(items.size()));
    if (items.empty())
        return out;
    size_t total = 1;
    for (const Bytes &b : items)
        total += b.size();
    const int offSize = total < 0x100 ? 1 : total < 0x10000 ? 2 : 3;
    out.push_back(uint8_t(offSize));
    uint32_t off = 1;
    putOffset(out, off, offSize);
    for (const Bytes &b : items) {
        off += uint32_t(b.size());
        putOffset(out, off, offSize);
    }
    for (const Bytes &b : items)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

// A 5-byte integer operand, so that offsets can be patched in place.
inline void dictInt(Bytes &out, int32_t v)
{
    out.push_back(29);
    putOffset(out, uint32_t(v), 4);
}

struct CffShape {
    uint32_t glyphs = 1;
    std::vector<std::string> strings;
    Bytes charset;       // the charset's own bytes, format byte first
    int predefined = -1; // 0, 1 or 2 as the charset operand instead
    bool charsetOperator = true;
    bool cid = false;
};

// Where the parts of a built table lie.
struct CffLayout {
    Bytes bytes;
    size_t nameIndexAt = 0, topIndexAt = 0, stringIndexAt = 0;
    size_t charStringsAt = 0, charsetAt = 0;
    size_t charStringsOperandAt = 0, charsetOperandAt = 0, topDictAt = 0;
};

// Header, Name, Top DICT, String and Global Subr INDEXes, CharStrings of
// endchar only, an empty Private DICT, and the charset; a CID-keyed table
// then has its FDSelect (every glyph in FD 0) and an FDArray of one Font
// DICT over the same Private DICT.
inline CffLayout buildCff(const CffShape &shape)
{
    CffLayout l;
    std::vector<Bytes> strings;
    for (const std::string &s : shape.strings)
        strings.emplace_back(s.begin(), s.end());
    std::vector<Bytes> charStrings(shape.glyphs, Bytes{14});
    const Bytes nameIndex = cffIndex({Bytes{'T', 'e', 's', 't'}});
    const Bytes stringIndex = cffIndex(strings);
    const Bytes charStringsIndex = cffIndex(charStrings);
    const Bytes privateDict = {139, 20};

    auto topDict = [&](int32_t charStringsAt, int32_t privateAt, int32_t charsetAt, size_t *csOp, size_t *chOp,
                       int32_t fdSelectAt, int32_t fdArrayAt) {
        Bytes d;
        if (shape.cid) {
            dictInt(d, 391);
            dictInt(d, 392);
            dictInt(d, 0);
            d.push_back(12);
            d.push_back(30);
        }
        *csOp = d.size();
        dictInt(d, charStringsAt);
        d.push_back(17);
        dictInt(d, int32_t(privateDict.size()));
        dictInt(d, privateAt);
        d.push_back(18);
        *chOp = d.size();
        if (shape.charsetOperator) {
            dictInt(d, shape.predefined >= 0 ? shape.predefined : charsetAt);
            d.push_back(15);
        }
        if (shape.cid) {
            dictInt(d, fdArrayAt);
            d.push_back(12);
            d.push_back(36);
            dictInt(d, fdSelectAt);
            d.push_back(12);
            d.push_back(37);
        }
        return d;
    };
    size_t csOp = 0, chOp = 0;
    const size_t topSize = cffIndex({topDict(0, 0, 0, &csOp, &chOp, 0, 0)}).size();
    l.nameIndexAt = 4;
    l.topIndexAt = l.nameIndexAt + nameIndex.size();
    l.stringIndexAt = l.topIndexAt + topSize;
    const size_t gsubrsAt = l.stringIndexAt + stringIndex.size();
    l.charStringsAt = gsubrsAt + 2;
    const size_t privateAt = l.charStringsAt + charStringsIndex.size();
    l.charsetAt = privateAt + privateDict.size();
    const size_t fdSelectAt = l.charsetAt + shape.charset.size();
    const Bytes fdSelect = {3, 0, 1, 0, 0, 0, uint8_t(shape.glyphs >> 8), uint8_t(shape.glyphs)};
    const size_t fdArrayAt = fdSelectAt + fdSelect.size();
    Bytes fontDict;
    dictInt(fontDict, int32_t(privateDict.size()));
    dictInt(fontDict, int32_t(privateAt));
    fontDict.push_back(18);
    const Bytes fdArray = cffIndex({fontDict});
    const Bytes top = cffIndex({topDict(int32_t(l.charStringsAt), int32_t(privateAt), int32_t(l.charsetAt), &csOp, &chOp,
                                        int32_t(fdSelectAt), int32_t(fdArrayAt))});
    // One element of at most 255 bytes: count, offSize 1, two offsets.
    l.topDictAt = l.topIndexAt + 5;
    l.charStringsOperandAt = l.topDictAt + csOp + 1;
    l.charsetOperandAt = l.topDictAt + chOp + 1;

    l.bytes = {1, 0, 4, 4};
    for (const Bytes *part : {&nameIndex, &top, &stringIndex})
        l.bytes.insert(l.bytes.end(), part->begin(), part->end());
    l.bytes.push_back(0);
    l.bytes.push_back(0);
    for (const Bytes *part : {&charStringsIndex, &privateDict, &shape.charset})
        l.bytes.insert(l.bytes.end(), part->begin(), part->end());
    if (shape.cid)
        for (const Bytes *part : {&fdSelect, &fdArray})
            l.bytes.insert(l.bytes.end(), part->begin(), part->end());
    return l;
}

inline void patch32(Bytes &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (24 - 8 * i));
}

inline uint32_t fileU32(const Bytes &b, size_t at)
{
    return at + 4 <= b.size() ? (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3]
                              : 0;
}

inline Bytes readFileBytes(const std::string &path)
{
    Bytes out;
    if (FILE *f = fopen(path.c_str(), "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            out.insert(out.end(), buf, buf + n);
        fclose(f);
    }
    return out;
}

// The 'CFF ' table of font faceIndex of an sfnt file or collection; empty
// when there is none.
inline Bytes cffTableOf(const Bytes &file, uint32_t faceIndex = 0)
{
    size_t dir = 0;
    if (fileU32(file, 0) == 0x74746366) // 'ttcf'
        dir = fileU32(file, 12 + 4 * faceIndex);
    if (dir + 12 > file.size())
        return {};
    const uint32_t n = (uint32_t(file[dir + 4]) << 8) | file[dir + 5];
    for (uint32_t i = 0; i < n; ++i) {
        const size_t rec = dir + 12 + 16 * i;
        if (fileU32(file, rec) != 0x43464620) // 'CFF '
            continue;
        const uint32_t off = fileU32(file, rec + 8), len = fileU32(file, rec + 12);
        if (uint64_t(off) + len > file.size())
            return {};
        return Bytes(file.begin() + off, file.begin() + off + len);
    }
    return {};
}
