// stems_dump FONT INDEX STEP MODE OUT: every STEP-th simple glyph of member
// INDEX of FONT recognised as the stem bench does, in the given mode; the
// engine's status, its whole stem list (every stem, the counters and the
// extreme and pair lists), the point flags and partners, and the front's
// output written to OUT as exact hexadecimal floats, so that two builds'
// results can be compared bit for bit with cmp.
#include "stemengine.h"
#include "stemglyphs.h"
#include "stemrecog.h"
#include "stemtables.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Writes one glyph's stem list; n is the glyph's point count. Fields are stored as parallel
// arrays, so index i picks the same stem in each of them.
void dumpList(std::FILE *out, const StemList &l, int n)
{
    std::fprintf(out, "counters");
    for (int c : l.counters)
        std::fprintf(out, " %d", c);
    // The count is written unclipped while the loop stops at the room: 12 stems in a room of 10
    // print "stems 12" and ten lines.
    std::fprintf(out, "\nstems %d\n", l.stemCount);
    for (int i = 0; i < l.stemCount && i < l.room; ++i) {
        std::fprintf(out, "k%d w%a p", l.kind[i], l.width[i]);
        for (int k = 0; k < 4; ++k)
            std::fprintf(out, " %d", l.p[k][i]);
        std::fprintf(out, " t");
        for (int k = 0; k < 4; ++k)
            std::fprintf(out, " %d", int(l.t[k][i]));
        std::fprintf(out, " c");
        for (int k = 0; k < 8; ++k)
            std::fprintf(out, " %a", l.c[k][i]);
        std::fprintf(out, "\n");
    }
    // The point and pair lists are read only up to the smaller of the list's room and the point
    // count: room 40 with 25 points allows 25 entries.
    const int room = l.room < n ? l.room : n;
    // Writes each entry as index:x,y, with xy[0] and xy[1] the x and y arrays parallel to the
    // list. An empty list still writes its name, which keeps the line layout fixed.
    auto points = [&](const char *name, const int *list, int count, double *const xy[2]) {
        std::fprintf(out, "%s", name);
        for (int i = 0; i < count && i < room; ++i)
            std::fprintf(out, " %d:%a,%a", list[i], xy[0][i], xy[1][i]);
        std::fprintf(out, "\n");
    };
    points("yext", l.yExtremes, l.counters[STEMS_YEXTREMES], l.yExtXY);
    points("xext", l.xExtremes, l.counters[STEMS_XEXTREMES], l.xExtXY);
    points("ypeak", l.yPeaks, l.counters[STEMS_YPEAKS], l.yPeakXY);
    points("xpeak", l.xPeaks, l.counters[STEMS_XPEAKS], l.xPeakXY);
    std::fprintf(out, "slanted");
    for (int i = 0; i < l.counters[STEMS_SLANTED_PAIRS] && i < room; ++i)
        std::fprintf(out, " %d,%d:%a,%a,%a,%a", l.slanted[0][i], l.slanted[1][i], l.slantedXY[0][i],
                     l.slantedXY[1][i], l.slantedXY[2][i], l.slantedXY[3][i]);
    std::fprintf(out, "\n");
}

} // namespace

// Runs each chosen glyph twice: through the engine directly, to expose its internal tables, then
// through stemrecog, which returns only the finished stems and pairs.
int main(int argc, char **argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s FONT INDEX STEP MODE OUT\n", argv[0]);
        return 2;
    }
    const long index = std::atol(argv[2]);
    // Zero, negative or non-numeric text becomes 1; a step of 0 would keep the glyph loop from
    // advancing.
    const int step = std::atoi(argv[3]) > 0 ? std::atoi(argv[3]) : 1;
    const int16_t modeWord = int16_t(std::atoi(argv[4]));
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, argv[1], index, &face) != 0) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    std::FILE *out = std::fopen(argv[5], "w");
    if (!out)
        return 1;
    const float unit = float(face->units_per_EM);
    const std::vector<StemGlyph> glyphs = stemSimpleGlyphs(face);
    const int16_t limit = 500;
    const int pairRoom = 500;
    std::vector<float> coords(8 * 8 * limit), widths(8 * limit);
    std::vector<int> kinds(8 * limit), pointsOut(4 * 8 * limit), pairs1(2 * pairRoom), pairs2(2 * pairRoom);
    // The step counts positions in the list of simple glyphs, not glyph ids: a step of 10 takes
    // entries 0, 10, 20, whose ids can be higher.
    for (size_t gi = 0; gi < glyphs.size(); gi += size_t(step)) {
        const StemGlyph &g = glyphs[gi];
        const int n = int(g.types.size()), words = int(g.first.size());
        // The tables start zeroed because all of them are freed below, even those an early
        // allocation failure left untouched.
        StemPointTable t{};
        StemWorkTable1 w1{};
        StemWorkTable2 w2{};
        StemWorkTable3 w3{};
        StemList list{};
        StemScratch scratch{};
        StemParams params{};
        stemscratch_init(&scratch);
        // The chain stops at the first failure and reduces any error to 1, so a failed allocation
        // shows as "engine 1".
        int status = stempoints_alloc(&t, n) || stemtab1_alloc(&w1, n) || stemtab2_alloc(&w2, n)
            || stemlist_alloc(&list, n) || stemtab3_alloc(&w3, n) || stemscratch_alloc(&scratch, n);
        if (!status) {
            stemsetup(&t, &w1, &w2, &w3, &list, &params, n, g.types.data(), g.x.data(), g.y.data(),
                      g.first.data(), g.second.data(), words, unit);
            const float zones[4] = {0, 0, 0, 0};
            // The mode is passed by address, so both runs get a fresh copy of the argument.
            int16_t mode = modeWord;
            status = stemengine(&mode, &t, &w2, &w1, &w3, &list, &params, &scratch, zones);
        }
        // Written on failure as well, so a changed status shows up in the comparison; the tables
        // follow only on success.
        std::fprintf(out, "glyph %u points %d engine %d\n", g.gid, n, status);
        if (!status) {
            dumpList(out, list, n);
            std::fprintf(out, "flags");
            for (int i = 0; i < t.points.count && i < n; ++i)
                std::fprintf(out, " %d/%d", int(t.points.flags[i]), int(t.points.partner[i]));
            std::fprintf(out, "\n");
        }
        stempoints_free(&t);
        stemtab1_free(&w1);
        stemtab2_free(&w2);
        stemlist_free(&list);
        stemtab3_free(&w3);
        stemscratch_free(&scratch);

        // The front runs even if the engine run above failed, since it takes the glyph's own
        // arrays rather than those tables.
        int16_t mode = modeWord, count = 0, frontStatus = 0;
        int c1 = 0, c2 = 0;
        stemrecog(&mode, &n, g.first.data(), g.second.data(), &words, g.types.data(), g.x.data(), g.y.data(),
                  &count, coords.data(), widths.data(), kinds.data(), pointsOut.data(), &limit, &frontStatus,
                  &unit, &c1, reinterpret_cast<int (*)[2]>(pairs1.data()), &c2,
                  reinterpret_cast<int (*)[2]>(pairs2.data()), &pairRoom);
        std::fprintf(out, "front %d stems %d pairs %d %d\n", int(frontStatus), int(count), c1, c2);
        if (frontStatus)
            continue;
        for (int i = 0; i < count; ++i) {
            // Widening a float to double is exact, so %a loses nothing.
            std::fprintf(out, "k%d w%a", kinds[size_t(i)], double(widths[size_t(i)]));
            for (int k = 0; k < 8; ++k)
                std::fprintf(out, " %a", double(coords[size_t(8 * i + k)]));
            std::fprintf(out, "\n");
        }
        // The bar separates the two pair lists: 3-7 in the first and 9-12 in the second print "3-7
        // | 9-12", and two empty lists print a lone bar.
        for (int i = 0; i < c1; ++i)
            std::fprintf(out, "%d-%d ", pairs1[size_t(2 * i)], pairs1[size_t(2 * i + 1)]);
        std::fprintf(out, "|");
        for (int i = 0; i < c2; ++i)
            std::fprintf(out, " %d-%d", pairs2[size_t(2 * i)], pairs2[size_t(2 * i + 1)]);
        std::fprintf(out, "\n");
    }
    std::fclose(out);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return 0;
}
