// stemcounts_dump FONT OUT: per glyph of FONT (TrueType or CFF) the stems the
// stem display shows (the front in its curve-stem mode, by stem kind), the
// TrueType autohinter's code records (by code kind) and the Type 1
// hinter's stem hints (horizontal, vertical), with the preferences' default
// parameters; one line a glyph into OUT, the totals on standard output. Two
// builds' files compared line by line name the glyphs whose stems changed.
#include "autohintqq.h"
#include "benchquiet.h"
#include "rwbcharacter.h"
#include "rwbconvert.h"
#include "rwbheader.h"
#include "rwbhintglyph.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "stemglyphs.h"
#include "stemrecog.h"
#include "t1hints.h"
#include "uglrepository.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Picks the repository's source by the tables present: glyf, loca and head together win, and CFF
// with hmtx is tried only when one of those is absent or head is too short. A font with neither
// set yields null, which main treats as failure.
UGLRepository *repositoryOf(SfntFont *font)
{
    SfntTableEntry *glyf = nullptr, *loca = nullptr, *head = nullptr, *cff = nullptr, *hmtx = nullptr;
    const auto find = [font](const char *tag, SfntTableEntry **e) {
        // A failed lookup resets the entry to null, so the tests below can rely on null meaning
        // absent.
        if (!SfntFindTable(font, SfntStringToTag(tag), e))
            *e = nullptr;
    };
    find("glyf", &glyf);
    find("loca", &loca);
    find("head", &head);
    find("CFF ", &cff);
    find("hmtx", &hmtx);
    UGLRepository *r = nullptr;
    // The reads below reach byte 51 of head, so the length must be checked first; 54 bytes is a
    // whole head table.
    if (glyf && loca && head && head->length >= 54) {
        // Table numbers are big-endian, so the high byte is shifted up: the bytes 03 E8 at 18 give
        // 3 * 256 + 232 = 1000 units.
        const int format = int16_t(head->data[50] << 8 | head->data[51]);
        const int units = head->data[18] << 8 | head->data[19];
        if (uglExtIntGlyfData(glyf->data, glyf->length, loca->data, loca->length, format, units, &r))
            uglDelete(&r);
    } else if (cff && hmtx) {
        // The order matters: the metrics go into the repository the first call makes, and || skips
        // them if that call fails.
        if (uglExtIntCff(cff->data, cff->length, &r) || uglSetPackedMetrics(r, hmtx->data, hmtx->length, nullptr, 0))
            uglDelete(&r);
    }
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FONT OUT\n", argv[0]);
        return 2;
    }
    // The file is opened twice: the SfntFont supplies the tables for the hinters' outlines, the
    // FreeType face the display's glyphs.
    SfntFont *font = nullptr;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (SfntRead(&font, argv[1]) || FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &face))
        return 1;
    UGLRepository *r = repositoryOf(font);
    std::FILE *out = std::fopen(argv[2], "w");
    if (!r || !out)
        return 1;
    std::map<std::string, long> totals;
    // The display's stems.
    const float unit = float(face->units_per_EM);
    // The stem arrays hold 8 * 500 = 4000 stems, with eight coordinates and four point numbers for
    // each.
    const int16_t limit = 500;
    const int pairRoom = 500;
    std::vector<float> coords(8 * 8 * limit), widths(8 * limit);
    std::vector<int> kinds(8 * limit), points(4 * 8 * limit), pairs1(2 * pairRoom), pairs2(2 * pairRoom);
    std::map<unsigned, std::string> lines;
    for (const StemGlyph &g : stemSimpleGlyphs(face)) {
        const int n = int(g.types.size()), words = int(g.first.size());
        int16_t mode = 1, count = 0, status = 0;
        int c1 = 0, c2 = 0;
        {
            QuietStdout quiet;
            // The pair vectors are flat; the casts present their 1000 ints as 500 rows of two,
            // which is the room passed last.
            stemrecog(&mode, &n, g.first.data(), g.second.data(), &words, g.types.data(), g.x.data(), g.y.data(),
                      &count, coords.data(), widths.data(), kinds.data(), points.data(), &limit, &status, &unit,
                      &c1, reinterpret_cast<int (*)[2]>(pairs1.data()), &c2,
                      reinterpret_cast<int (*)[2]>(pairs2.data()), &pairRoom);
        }
        // The map sorts the kinds, so equal results give equal text: kinds 2, 1, 2 become " k1:1
        // k2:2". The second bound keeps the reads inside the array whatever count says.
        std::map<int, int> byKind;
        for (int i = 0; i < count && i < 8 * limit; ++i)
            ++byKind[kinds[size_t(i)]];
        std::string line = "display";
        for (auto [k, c] : byKind) {
            line += " k" + std::to_string(k) + ":" + std::to_string(c);
            totals["display kind " + std::to_string(k)] += c;
        }
        line += " pairs " + std::to_string(c1) + "/" + std::to_string(c2);
        totals["display curve pairs"] += c1 + c2;
        // This assigns the whole line, so it must run before the hinter loop, which appends to it.
        lines[g.gid] = line;
    }
    AutohintParams params{AH_STRAIGHT_STEMS | AH_CURVE_STEMS, 10, 500, 15000, {}};
    T1Hints *hints = t1hints_new();
    for (uint32_t gid = 0; gid < uglGetGlyphCount(r); ++gid) {
        RwbCharacter *o = uglGetOutline(r, int(gid), UGL_OUTLINE_PREPARED);
        // Creates an empty line for a glyph the display loop skipped, such as a composite, so each
        // glyph of the repository gets a line.
        std::string &line = lines[gid];
        if (o && rwb_get_point_count(o) > 0) {
            QuietStdout quiet;
            // Conversion works on the record itself, and each hinter wants its own format, hence
            // two clones; the repository's outline stays as it was.
            RwbCharacter *q = rwb_clone(o), *b = rwb_clone(o);
            if (q && rwb_convert(q, 15000, RWB_FORMAT_QQ) == 0) {
                rwb_update_header(q, 0, 1);
                HintLists *lists = nullptr;
                HintGlyph *glyph = nullptr;
                const float w = 15000;
                const int capacity = q->contourCapacity;
                if (autohintqq_glyph(q->header, q->contours, &capacity, q->types, q->x, q->y, &w, &params, &lists,
                                     &glyph) == 0 && glyph) {
                    line += " | tt";
                    // Codes count from 1 but blocks from 0. Codes without records are left out of
                    // the line, and a null block array ends the loop at once.
                    for (int k = 1; glyph->blocks && k <= QJ_INSTR_CODES; ++k)
                        if (const int c = glyph->blocks[k - 1].usNumOfInstr) {
                            line += " c" + std::to_string(k) + ":" + std::to_string(c);
                            totals["tt code " + std::to_string(k)] += c;
                        }
                }
                // Runs whether or not the hinter succeeded, so whatever it had allocated by then
                // is released too.
                rwb_hint_glyph_delete(&lists, &glyph);
            }
            if (b && hints && rwb_convert(b, 15000, RWB_FORMAT_BE) == 0) {
                const int capacity = b->contourCapacity;
                const float w = 15000;
                if (autohint_glyph(b->header, b->contours, &capacity, b->types, b->x, b->y, &w, &params, hints) == 0) {
                    int h = 0, v = 0;
                    // Axis 1 counts as horizontal, every other value as vertical.
                    for (int i = 0; i < hints->hint_count; ++i)
                        (hints->hint_axis[i] == 1 ? h : v) += 1;
                    line += " | t1 h" + std::to_string(h) + " v" + std::to_string(v);
                    totals["t1 horizontal"] += h;
                    totals["t1 vertical"] += v;
                }
            }
            rwb_delete(&q);
            rwb_delete(&b);
        }
        uglReleaseOutline(r, int(gid), &o);
    }
    for (const auto &[gid, line] : lines)
        std::fprintf(out, "%u %s\n", gid, line.c_str());
    // Names sort as text, so "tt code 10" comes before "tt code 2".
    for (const auto &[name, count] : totals)
        std::printf("%s %ld\n", name.c_str(), count);
    t1hints_delete(&hints);
    std::fclose(out);
    uglDelete(&r);
    SfntClose(&font);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return 0;
}
