#pragma once
// Hinting glyphs made by hand for the glyph program and glyph data tests:
// contours of points (each closed by a repeat of its first point), code
// records of any kind, and the two lists; and a glyph program read back as
// the values it pops, in popping order, and its instruction bytes.
#include "glyfbuild.h"
#include "instrcodes.h"
#include "ttprogram.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

struct HPoint {
    float x, y;
    bool on = true;
};

// A rectangle from (x0, y0) to (x1, y1): points 0 bottom left, 1 bottom
// right, 2 top right, 3 top left.
inline std::vector<HPoint> box(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

struct HintFixture {
    HintGlyph *g = nullptr;
    HintLists lists{};
    QjLists heights{}; // the glyph's own heights
    std::vector<int16_t> w0, w1, h0, h1;

    explicit HintFixture(const std::vector<std::vector<HPoint>> &contours)
    {
        uint32_t points = 0;
        for (const auto &c : contours)
            points += uint32_t(c.size()) + 1;
        g = hint_glyph_new(uint32_t(contours.size()), points ? points : 1);
        uint32_t at = 0, k = 0;
        float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        bool any = false;
        for (const auto &c : contours) {
            for (size_t i = 0; i <= c.size() && !c.empty(); ++i) {
                const HPoint &p = c[i % c.size()];
                const int16_t type = i == 0 ? 12 : p.on ? 13 : 14;
                g->points[at++] = HintPoint{type, p.x, p.y};
                x0 = any ? std::min(x0, p.x) : p.x;
                x1 = any ? std::max(x1, p.x) : p.x;
                y0 = any ? std::min(y0, p.y) : p.y;
                y1 = any ? std::max(y1, p.y) : p.y;
                any = true;
            }
            g->contours[k++] = HintContour{int32_t(at) - 1, -1, 0, 0};
        }
        g->pointCount = at;
        g->contourCount = k;
        g->xMin = g->lsb = x0;
        g->xMax = x1;
        g->yMin = y0;
        g->yMax = y1;
        g->width = x1 + 50;
        // Single widths 0 and minimum distances 64: no SSW, no SMD.
        setWidths({}, 0, 0, 64, 64);
    }
    ~HintFixture()
    {
        hint_glyph_free(g);
        std::free(g);
    }
    HintFixture(const HintFixture &) = delete;
    HintFixture &operator=(const HintFixture &) = delete;

    // Stem-width entries, then single width and cut-in of both axes and the
    // y and x minimum distances.
    void setWidths(const std::vector<int16_t> &widths, int16_t single, int16_t cutIn, int16_t mdY, int16_t mdX)
    {
        w0 = widths;
        w1 = widths;
        for (int16_t v : {single, single, mdY, mdX})
            w0.push_back(v);
        for (int16_t v : {cutIn, cutIn, int16_t(0), int16_t(0)})
            w1.push_back(v);
        lists.list[0] = QjPairList{int16_t(w0.size()), uint16_t(widths.size()), w0.data(), w1.data()};
    }
    // Heights of the lists handed in (control values) and of the glyph.
    void setHeights(const std::vector<int16_t> &values, bool glyphToo = true)
    {
        h0 = values;
        h1 = values;
        const QjPairList list{int16_t(values.size()), uint16_t(values.size()), h0.data(), h1.data()};
        lists.list[1] = list;
        if (glyphToo) {
            heights.list[1] = list;
            g->lists = &heights;
        }
    }
    HintFixture &code(int kind, std::vector<int16_t> words)
    {
        words.resize(4, 0);
        AppInst(kind, words.data(), g);
        return *this;
    }
};

struct ReadProgram {
    int status = -1;
    std::vector<int> values; // in popping order
    std::vector<uint8_t> ops; // after the pushes
    std::vector<uint8_t> bytes;
    uint16_t depth = 0;
};

inline ReadProgram readProgram(const uint8_t *p, int n)
{
    ReadProgram r;
    r.bytes.assign(p, p + n);
    std::vector<int> pushed;
    int i = 0;
    while (i < n && (p[i] == 0x40 || p[i] == 0x41 || (p[i] >= 0xB0 && p[i] <= 0xBF))) {
        const uint8_t op = p[i];
        int count = 0;
        bool word = false;
        if (op == 0x40 || op == 0x41) {
            count = p[i + 1];
            word = op == 0x41;
            i += 2;
        } else {
            count = (op & 7) + 1;
            word = op >= 0xB8;
            ++i;
        }
        for (int k = 0; k < count; ++k) {
            if (word) {
                pushed.push_back(int(int16_t(uint16_t(p[i] << 8 | p[i + 1]))));
                i += 2;
            } else {
                pushed.push_back(p[i++]);
            }
        }
    }
    r.values.assign(pushed.rbegin(), pushed.rend());
    r.ops.assign(p + i, p + n);
    return r;
}

inline ReadProgram buildProgram(HintFixture &f)
{
    uint8_t *program = nullptr;
    GlyfRecord record{};
    ReadProgram r;
    const int status = tt_program_build(&f.lists, f.g, &program, &record);
    if (program)
        r = readProgram(program, record.instructionLength);
    r.status = status;
    r.depth = record.stackDepth;
    std::free(program);
    return r;
}

// The instructions of one axis: x before SVTCA[y], y after it, IUPs left off.
inline std::vector<uint8_t> axisOps(const ReadProgram &r, int axis)
{
    std::vector<uint8_t> out;
    bool y = false;
    for (size_t i = 0; i < r.ops.size(); ++i) {
        const uint8_t op = r.ops[i];
        if (op == 0x00 && !y) {
            y = true;
            continue;
        }
        if (op == 0x30 || op == 0x31)
            continue;
        if (y == (axis == 1))
            out.push_back(op);
    }
    return out;
}
