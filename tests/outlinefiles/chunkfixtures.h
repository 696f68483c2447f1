/*
 * Builds chunked font files byte by byte and drives the font file calls with them, so that tests
 * can compare whole files or feed in layouts with chosen offsets and lengths. handFont() makes the
 * font-wide chunks with OrderedBytes, and handFile() puts them behind a header and chunk table;
 * the result can go to disk with writeFileBytes() and be opened with openQj(). A ScratchDir has to
 * outlive the files used in it, since its destructor removes the folder and also resets the clock
 * and the failure settings.
 */
#pragma once
// Small fixtures for the chunked outline font file tests: a scratch folder,
// a fixed clock, whole-file bytes and a builder of chunk layouts by hand.
#include "chunkfile.h"
#include "hintchar.h"
#include "outfileio.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct ScratchDir {
    std::string path;
    ScratchDir()
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/kyvqjXXXXXX";
        path = mkdtemp(name);
        outfile_set_clock([](int *d, int *m, int *y) {
            *d = 17;
            *m = 12;
            *y = 2026;
            return true;
        });
    }
    ~ScratchDir()
    {
        outfile_reset_failures();
        outfile_set_clock(nullptr);
        std::filesystem::remove_all(path);
    }
    std::string file(const char *name) const { return path + "/" + name; }
};

inline Bytes fileBytes(const std::string &path)
{
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFileBytes(const std::string &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// Numbers in either byte order.
struct OrderedBytes {
    bool little = true;
    Bytes b;
    void u16(uint32_t v)
    {
        if (little) {
            b.push_back(uint8_t(v));
            b.push_back(uint8_t(v >> 8));
        } else {
            b.push_back(uint8_t(v >> 8));
            b.push_back(uint8_t(v));
        }
    }
    void u32(uint32_t v)
    {
        // The order applies to the halves as well as to the bytes inside them: 0x01020304 becomes
        // 04 03 02 01 in little-endian order and 01 02 03 04 otherwise.
        if (little) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        } else {
            u16(v >> 16);
            u16(v & 0xFFFF);
        }
    }
    void text(const char *s, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            b.push_back(uint8_t(s[i]));
    }
    void zeros(size_t n) { b.insert(b.end(), n, 0); }
};

struct HandChunk {
    std::string tag;
    Bytes bytes;
    int64_t offset = -1; // -1: after the previous chunk
    int64_t length = -1; // -1: the size of bytes
};

// A chunked file laid out by hand: the header with one table entry per
// chunk, then the chunks back to back unless an offset is given.
inline Bytes handFile(const std::vector<HandChunk> &chunks, bool little = true)
{
    OrderedBytes out;
    out.little = little;
    out.text("QJ", 2);
    out.b.push_back(little ? 1 : 0);
    out.b.push_back(little ? 1 : 0);
    out.u32(0);
    // The fixed part takes 16 bytes (mark, two order bytes, a zero word, total size, table size)
    // and each table entry 12 (tag, offset, length). Two chunks of 5 and 3 bytes thus start at 40
    // and 45, and the file is 48 bytes long.
    const uint32_t header = 16 + 12 * uint32_t(chunks.size());
    std::vector<uint32_t> offsets;
    uint32_t at = header;
    for (const HandChunk &c : chunks) {
        // A given offset also moves the chunks after it, which go on from its end.
        offsets.push_back(c.offset >= 0 ? uint32_t(c.offset) : at);
        at = offsets.back() + uint32_t(c.bytes.size());
    }
    uint32_t total = header;
    for (size_t i = 0; i < chunks.size(); ++i)
        total = std::max<uint32_t>(total, offsets[i] + uint32_t(chunks[i].bytes.size()));
    out.u32(total);
    out.u32(header - 16);
    for (size_t i = 0; i < chunks.size(); ++i) {
        out.text(chunks[i].tag.c_str(), 4);
        out.u32(offsets[i]);
        // A given length goes into the table only; file size and copying follow the real bytes, so
        // an entry can claim more or less than its chunk holds.
        out.u32(chunks[i].length >= 0 ? uint32_t(chunks[i].length) : uint32_t(chunks[i].bytes.size()));
    }
    out.b.resize(total, 0);
    // Chunks are copied last and in order, so where offsets overlap, the later chunk wins, even
    // over the header.
    for (size_t i = 0; i < chunks.size(); ++i)
        std::copy(chunks[i].bytes.begin(), chunks[i].bytes.end(), out.b.begin() + offsets[i]);
    return out.b;
}

// The font-wide chunks of a small font with no characters.
inline std::vector<HandChunk> handFont(bool little = true, uint32_t keyWidth = 4, uint32_t fohdSize = 132)
{
    OrderedBytes fdbl, fohd, scal, fogl;
    fdbl.little = fohd.little = scal.little = fogl.little = little;
    for (uint32_t w : {259u, keyWidth, 2u, keyWidth + 24})
        fdbl.u16(w);
    fohd.text("Hand made font", 14);
    fohd.text("                                                                  ", 66);
    for (uint32_t w : {1u, 2u, 99u, 3u, 4u, 100u})
        fohd.u16(w);
    for (uint32_t v : {1000u, 700u, 500u, 200u})
        fohd.u32(v);
    fohd.u16(15);
    fohd.u16(15);
    // The fields before this take 112 bytes: 80 of text, 12 of words, 16 of long words and 4 more.
    // fohdSize must be at least 112, because the unsigned subtraction would wrap to a huge count;
    // the default of 132 adds 20 zeros.
    fohd.zeros(fohdSize - 112);
    scal.zeros(8);
    scal.u16(88);
    scal.zeros(6);
    // The negative value is cut to its low 16 bits, 0xFF38, which reads back as -200 in a signed
    // word.
    for (uint32_t v : {700u, 0u, 500u, 0u, 0u, 0u, uint32_t(-200) & 0xFFFF, 0u, 33u, 44u})
        fogl.u16(v);
    OrderedBytes zrdr;
    zrdr.zeros(12);
    return {{"FDBL", fdbl.b}, {"FOHD", fohd.b}, {"SCAL", scal.b}, {"FINF", {}},
            {"FORT", {}},     {"FOGL", fogl.b}, {"ZRDR", zrdr.b}, {"ZRDT", {}}};
}

inline QjFontFile *openQj(int mode, const std::string &path, int *status, uint32_t memory = 0)
{
    QjFontFile *f = nullptr;
    qjfile_control(mode, &f, path.c_str(), &memory, status);
    return f;
}

inline void closeQj(QjFontFile **f)
{
    int status = 0;
    qjfile_control(6, f, nullptr, nullptr, &status);
}

// A hinted glyph of one closed contour through the given points (the first
// is the start point), with the box and metrics taken from them.
struct TestPoint {
    int16_t type;
    float x, y;
};

inline HintGlyph *makeGlyph(const std::vector<TestPoint> &points, float width = 600)
{
    HintGlyph *g = hint_glyph_new(1, uint32_t(points.size()));
    g->pointCount = uint32_t(points.size());
    g->contourCount = points.empty() ? 0 : 1;
    if (!points.empty())
        g->contours[0] = HintContour{int32_t(points.size()) - 1, 1, 0, 0};
    // The box starts inside out so that the first point sets all four sides. Without points it
    // stays that way, while lsb becomes 0. kSquare gives x from 100 to 500, y from 0 to 700 and
    // lsb 100.
    g->xMin = g->yMin = 1e9f;
    g->xMax = g->yMax = -1e9f;
    for (size_t i = 0; i < points.size(); ++i) {
        g->points[i] = HintPoint{points[i].type, points[i].x, points[i].y};
        g->xMin = std::min(g->xMin, points[i].x);
        g->xMax = std::max(g->xMax, points[i].x);
        g->yMin = std::min(g->yMin, points[i].y);
        g->yMax = std::max(g->yMax, points[i].y);
    }
    g->width = width;
    g->lsb = points.empty() ? 0 : g->xMin;
    return g;
}

inline void deleteGlyph(HintGlyph *g)
{
    // Two steps are needed: the first call releases what the glyph holds, the second the glyph
    // itself.
    hint_glyph_free(g);
    std::free(g);
}

inline const std::vector<TestPoint> kSquare = {{12, 100, 0}, {14, 500, 0}, {15, 500, 700}, {13, 100, 700}};

// Saves a glyph of the given points under the number with save type 3.
inline int saveSquare(QjFontFile *f, uint32_t number, const std::vector<TestPoint> &points = kSquare)
{
    HintGlyph *g = makeGlyph(points);
    // The glyph borrows the lists of the open file, so f must be a valid, open file here.
    g->lists = f->lists;
    const int rc = qj_hint_glyph_io(3, f, g, &number);
    deleteGlyph(g);
    return rc;
}
