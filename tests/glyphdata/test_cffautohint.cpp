// CFF fonts whose glyphs are autohinted as they are written: the stems of
// the new hints against the stems the font was made with and against
// psautohint, hint sets without overlapping stems, and fonts that fontTools,
// ots-sanitize and FreeType read.
#include "pythonrun.h"
#include "testpaths.h"

#include "cffoutline.h"
#include "rwbcharacter.h"
#include "rwbheader.h"
#include "rwbpath.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "ttcfile.h"
#include "uglrepository.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char *const kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
const char *const kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// A font file, or a member of a collection, with its 'CFF ' table.
struct Face {
    TTCFont *ttc = nullptr;
    SfntFont *single = nullptr;
    SfntFont *font = nullptr;
    Face(const char *path, int member)
    {
        if (std::strstr(path, ".ttc")) {
            if (TTCRead(&ttc, path) == 0 && uint32_t(member) < ttc->header->numFonts)
                font = ttc->header->fonts[member];
        } else if (SfntRead(&single, path) == 0) {
            font = single;
        }
    }
    ~Face()
    {
        SfntClose(&single);
        TTCClose(&ttc);
    }
    SfntTableEntry *table(const char *tag)
    {
        SfntTableEntry *e = nullptr;
        return font && SfntFindTable(font, SfntStringToTag(tag), &e) ? e : nullptr;
    }
    SfntTableEntry *cff() { return table("CFF "); }
    // A repository over the font's CFF with the side bearings of its 'hmtx'.
    UGLRepository *repository()
    {
        SfntTableEntry *e = cff(), *h = table("hmtx");
        UGLRepository *r = nullptr;
        if (!e || !h || uglExtIntCff(e->data, e->length, &r) != 0
            || uglSetPackedMetrics(r, h->data, h->length, nullptr, 0) != 0)
            uglDelete(&r);
        return r;
    }
    bool writeWith(const std::vector<uint8_t> &bytes, const std::string &path)
    {
        SfntTableEntry *e = cff();
        if (!e || bytes.size() % 4)
            return false;
        auto *copy = static_cast<uint8_t *>(std::malloc(bytes.size()));
        std::memcpy(copy, bytes.data(), bytes.size());
        SfntFreeTableData(font, &e->data);
        e->data = copy;
        e->length = uint32_t(bytes.size());
        return SfntWrite(font, path.c_str()) == 0;
    }
};

std::string tempPath(const char *name)
{
    return std::string(KYV_TEST_CONFIG) + "/" + name + "-" + std::to_string(getpid()) + ".otf";
}

// The CFF of the repository written with the flags; empty on failure. The
// builder's lines on standard output are held back.
std::vector<uint8_t> written(UGLRepository *r, uint32_t flags, const std::vector<uint32_t> &list = {})
{
    uint8_t *bytes = nullptr;
    uint32_t length = 0;
    testing::internal::CaptureStdout();
    const SfntStatus rc = list.empty() ? uglIntExtCff(r, flags, &bytes, &length)
                                       : uglWriteCffGlyphs(r, uint32_t(list.size()), list.data(), flags, &bytes,
                                                           &length);
    testing::internal::GetCapturedStdout();
    std::vector<uint8_t> out;
    if (rc == 0 && bytes)
        out.assign(bytes, bytes + length);
    std::free(bytes);
    return out;
}

// The builder's defaults at 15000 units and the guidelines measured from
// the reference letters, as the font's settings give them.
void defaultParams(UGLRepository *r, const char *path, int member, double body)
{
    uglSetAutohintParams(r, 15000, 0x3, body * 10 / 15000, body * 500 / 15000, body);
    const unsigned codes[11] = {0, 'O', 0, 0, 'x', 'o', 'H', 'O', '5', '0', 'p'};
    int glyphs[11];
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    FT_Init_FreeType(&lib);
    FT_New_Face(lib, path, member, &face);
    for (int k = 0; k < 11; ++k)
        glyphs[k] = face ? int(FT_Get_Char_Index(face, codes[k] ? codes[k] : 'H')) : -1;
    glyphs[0] = face ? int(FT_Get_Char_Index(face, 'H')) : -1; // the baseline: the bottom of H
    if (face)
        FT_Done_Face(face);
    FT_Done_FreeType(lib);
    float values[11];
    testing::internal::CaptureStdout();
    uglEvalAutohintingGuidelines(r, 15000, glyphs, values);
    testing::internal::GetCapturedStdout();
}

// The stems of CFF glyphs as fontTools reads them: argv font, member,
// glyph names to list ("-" none), "all" or a comma list of the glyph ids to
// check.
// Prints "bad NAME REASON" for a set whose stems of one axis overlap, a
// stem declared after a hintmask, a mask with bits past the stems or a
// charstring that does not read; then per listed glyph
// "stems NAME h P/W ... v P/W ...", and "checked N".
const char *const kStems = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.misc.psCharStrings import T2WidthExtractor
font = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]), lazy=True)
listed = [] if sys.argv[3] == '-' else sys.argv[3].split(',')
top = font['CFF '].cff.topDictIndex[0]
cs = top.CharStrings
order = top.charset
if sys.argv[4] == 'all':
    gids = range(len(order))
else:
    gids = [int(g) for g in sys.argv[4].split(',') if int(g) < len(order)]
class Hints(T2WidthExtractor):
    def reset(self):
        T2WidthExtractor.reset(self)
        self.h, self.v, self.masks, self.late = [], [], [], False
        self.hpos = self.vpos = 0
    def take(self, axis):
        args = self.popallWidth()
        if self.masks:
            self.late = True
        out = self.h if axis == 'h' else self.v
        pos = self.hpos if axis == 'h' else self.vpos
        for i in range(0, len(args) - 1, 2):
            lo = pos + args[i]
            out.append((lo, args[i + 1]))
            pos = lo + args[i + 1]
        if axis == 'h':
            self.hpos = pos
        else:
            self.vpos = pos
        self.hintCount = len(self.h) + len(self.v)
    def op_hstem(self, index): self.take('h')
    op_hstemhm = op_hstem
    def op_vstem(self, index): self.take('v')
    op_vstemhm = op_vstem
    def op_hintmask(self, index):
        if not self.hintMaskBytes:
            self.take('v')
            self.hintMaskBytes = (self.hintCount + 7) // 8
        data, index = self.callingStack[-1].getBytes(index, self.hintMaskBytes)
        self.masks.append(data)
        return data, index
    op_cntrmask = op_hintmask
def overlaps(stems):
    s = sorted((min(p, p + w), max(p, p + w)) for p, w in stems if w > 0)
    return any(s[i + 1][0] < s[i][1] for i in range(len(s) - 1))
checked = hinted = 0
for gid in gids:
    name = order[gid]
    g = cs[name]
    pd = g.private
    x = Hints(g.subrs if hasattr(g, 'subrs') else getattr(pd, 'Subrs', []), g.globalSubrs,
              getattr(pd, 'nominalWidthX', 0), getattr(pd, 'defaultWidthX', 0))
    try:
        x.execute(g)
    except Exception as e:
        print('bad', name, 'unreadable', e)
        continue
    checked += 1
    n = len(x.h) + len(x.v)
    if x.late:
        print('bad', name, 'stems after a hintmask')
    sets = []
    for m in x.masks:
        bits = [(m[i // 8] >> (7 - i % 8)) & 1 for i in range(8 * len(m))]
        if any(bits[n:]):
            print('bad', name, 'mask bits past the stems')
        sets.append(([s for i, s in enumerate(x.h) if bits[i]], [s for i, s in enumerate(x.v) if bits[len(x.h) + i]]))
    if not x.masks:
        sets.append((x.h, x.v))
    for hs, vs in sets:
        if overlaps(hs) or overlaps(vs):
            print('bad', name, 'overlap', hs, vs)
            break
    hinted += n > 0
    if name in listed:
        print('stems', name, 'h', ' '.join('%g/%g' % s for s in x.h), 'v', ' '.join('%g/%g' % s for s in x.v))
print('checked', checked, 'hinted', hinted)
)PY";

struct Stems {
    std::vector<std::pair<double, double>> h, v;
};

// "stems NAME h P/W ... v P/W ..." lines of kStems by glyph name.
std::map<std::string, Stems> stemLines(const std::string &said)
{
    std::map<std::string, Stems> out;
    std::istringstream in(said);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag, name, w;
        words >> tag >> name;
        if (tag != "stems")
            continue;
        Stems &s = out[name];
        auto *axis = &s.h;
        while (words >> w) {
            if (w == "h" || w == "v") {
                axis = w == "h" ? &s.h : &s.v;
                continue;
            }
            const size_t slash = w.find('/');
            axis->push_back({std::atof(w.substr(0, slash).c_str()), std::atof(w.substr(slash + 1).c_str())});
        }
    }
    return out;
}

bool hasStem(const std::vector<std::pair<double, double>> &stems, double p, double w)
{
    for (const auto &s : stems)
        if (std::fabs(s.first - p) <= 1 && std::fabs(s.second - w) <= 1)
            return true;
    return false;
}

std::string badLines(const std::string &said)
{
    std::string out;
    std::istringstream in(said);
    std::string line;
    int shown = 0;
    while (std::getline(in, line))
        if (line.rfind("bad ", 0) == 0 && shown++ < 5)
            out += line + "\n";
    return out;
}

std::string runLines(const std::string &cmd)
{
    std::string text;
    if (FILE *pipe = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, pipe))
            text += buf;
        pclose(pipe);
    }
    return text;
}

bool otsPasses(const std::string &path)
{
    return std::system(("ots-sanitize '" + path + "' /dev/null >/dev/null 2>&1").c_str()) == 0;
}

// Glyphs FreeType cannot load hinted with FT_LOAD_PEDANTIC at any of 10 to
// 30 ppem (the first few), and the number of glyphs.
std::pair<long, std::vector<long>> pedanticFailures(const std::string &path)
{
    std::pair<long, std::vector<long>> out{-1, {}};
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib))
        return out;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) == 0) {
        out.first = face->num_glyphs;
        for (int ppem = 10; ppem <= 30; ++ppem) {
            FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem));
            for (long g = 0; g < face->num_glyphs && out.second.size() < 5; ++g)
                if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_PEDANTIC | FT_LOAD_NO_AUTOHINT))
                    out.second.push_back(g);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

// FreeSerif without its hints, then every glyph autohinted as it is
// written.
struct HintedFreeSerif {
    std::string bare, hinted;
    double seconds = 0;
    HintedFreeSerif()
    {
        Face face(kFreeSerif, 0);
        UGLRepository *r = face.repository();
        SfntTableEntry *h = face.table("hmtx");
        if (r) {
            const std::vector<uint8_t> plain = written(r, UGL_OP_NO_HINTS);
            bare = tempPath("autohint-bare");
            if (!face.writeWith(plain, bare))
                bare.clear();
            UGLRepository *b = nullptr;
            if (!plain.empty() && uglExtIntCff(plain.data(), uint32_t(plain.size()), &b) == 0
                && uglSetPackedMetrics(b, h->data, h->length, nullptr, 0) == 0) {
                defaultParams(b, kFreeSerif, 0, 1000);
                const auto started = std::chrono::steady_clock::now();
                const std::vector<uint8_t> bytes = written(b, UGL_OP_AUTOHINT);
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
                hinted = tempPath("autohint-hinted");
                if (!face.writeWith(bytes, hinted))
                    hinted.clear();
            }
            uglDelete(&b);
        }
        uglDelete(&r);
    }
    ~HintedFreeSerif()
    {
        if (!bare.empty())
            std::remove(bare.c_str());
        if (!hinted.empty())
            std::remove(hinted.c_str());
    }
};

const HintedFreeSerif &freeSerif()
{
    static const HintedFreeSerif font;
    return font;
}

} // namespace

// The stems FreeSerif was made with come back from the autohinter; no set
// holds overlapping stems and every reader takes the font.
TEST(CffAutohintFonts, FreeSerifGetsItsOwnStems)
{
    const HintedFreeSerif &f = freeSerif();
    ASSERT_FALSE(f.hinted.empty());
    const std::string said = runPython(kStems, {f.hinted, "0", "H,l,n,o", "all"});
    EXPECT_EQ(badLines(said), "");
    EXPECT_NE(said.find("checked "), std::string::npos) << said.substr(0, 400);
    const std::map<std::string, Stems> stems = stemLines(said);
    struct Want {
        const char *glyph;
        bool vertical;
        double position, width;
    };
    const Want wants[] = {{"H", true, 103, 102}, {"H", true, 508, 102}, {"l", true, 89, 84}, {"n", true, 74, 84},
                          {"n", true, 334, 84},  {"o", true, 25, 90},   {"o", true, 376, 90}, {"H", false, 315, 44}};
    for (const Want &w : wants) {
        const auto it = stems.find(w.glyph);
        ASSERT_NE(it, stems.end()) << w.glyph;
        EXPECT_TRUE(hasStem(w.vertical ? it->second.v : it->second.h, w.position, w.width))
            << w.glyph << " " << w.position << "/" << w.width << " in " << said.substr(said.find(std::string("stems ") + w.glyph), 200);
    }
    EXPECT_TRUE(otsPasses(f.hinted));
    const auto [glyphs, failing] = pedanticFailures(f.hinted);
    EXPECT_GT(glyphs, 1000);
    EXPECT_EQ(failing, std::vector<long>{});
}

// psautohint hints the same unhinted letters: the share of its stems that
// ours match within one unit.
TEST(CffAutohintFonts, LatinLettersAgainstPsautohint)
{
    if (std::system("command -v psautohint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "psautohint is not installed (scripts/setup.sh installs it)";
    const HintedFreeSerif &f = freeSerif();
    ASSERT_FALSE(f.bare.empty());
    ASSERT_FALSE(f.hinted.empty());
    std::string letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters += std::string(letters.empty() ? "" : ",") + c;
    for (char c = 'a'; c <= 'z'; ++c)
        letters += std::string(",") + c;
    const std::string theirs = tempPath("autohint-psautohint");
    runLines("psautohint -g " + letters + " -o '" + theirs + "' '" + f.bare + "' 2>&1");
    const std::map<std::string, Stems> ours = stemLines(runPython(kStems, {f.hinted, "0", letters, "all"}));
    const std::map<std::string, Stems> ps = stemLines(runPython(kStems, {theirs, "0", letters, "all"}));
    std::remove(theirs.c_str());
    ASSERT_EQ(ps.size(), 52u);
    int vTotal = 0, vMatched = 0, hTotal = 0, hMatched = 0;
    for (const auto &[name, s] : ps) {
        const auto it = ours.find(name);
        for (const auto &st : s.v) {
            ++vTotal;
            const bool matched = it != ours.end() && hasStem(it->second.v, st.first, st.second);
            vMatched += matched;
            if (!matched) {
                std::printf("%s: its %g/%g is not among ours:", name.c_str(), st.first, st.second);
                for (const auto &o : it->second.v)
                    std::printf(" %g/%g", o.first, o.second);
                std::printf("\n");
            }
        }
        for (const auto &st : s.h) {
            ++hTotal;
            hMatched += it != ours.end() && hasStem(it->second.h, st.first, st.second);
        }
    }
    ASSERT_GT(vTotal, 0);
    const double vShare = 100.0 * vMatched / vTotal, hShare = hTotal ? 100.0 * hMatched / hTotal : 0;
    std::printf("psautohint's stems matched within 1 unit: vertical %d of %d (%.1f %%), horizontal %d of %d "
                "(%.1f %%)\n",
                vMatched, vTotal, vShare, hMatched, hTotal, hShare);
    // Its vertical stems that ours miss: spans across serifs (A, V, W, v, w,
    // x, y), whose short ends pair with nothing here; a barb with a slanted
    // side measured at the side's middle (E, F, G, T, s, z), which has no
    // pair of axis edges; the dots of i and j, whose
    // extremes the recognition leaves unpaired; the two sides of a stroke
    // that do not face each other (n, u); and Z's bounding box, which it
    // takes when it finds no stem. The share stands at 72 % (horizontal
    // 56 %): the stems the recognition's phases find, and no others added
    // to come nearer psautohint's.
    EXPECT_GE(vShare, 72.0);
    EXPECT_GE(hShare, 56.0);
}

// 300 glyphs of a CJK font marked for autohinting, the others copied with
// their own hints.
TEST(CffAutohintFonts, NotoCjkMarkedGlyphs)
{
    Face face(kNotoCjk, 0);
    UGLRepository *r = face.repository();
    ASSERT_NE(r, nullptr);
    defaultParams(r, kNotoCjk, 0, 1000);
    const int count = int(uglGetGlyphCount(r));
    int marked = 0;
    std::string gids;
    for (int g = 1; g < count && marked < 300; g += count / 300) {
        RwbCharacter *outline = uglGetOutline(r, g, 0);
        if (outline && rwb_get_point_count(outline) > 0) {
            RwbCharacter *edited = rwb_clone(outline);
            rwb_set_mark(edited, 1);
            if (uglIndexSetRwb(r, g, edited, 1) == 0) {
                ++marked;
                gids += (gids.empty() ? "" : ",") + std::to_string(g);
            }
            rwb_delete(&edited);
        }
        uglReleaseOutline(r, g, &outline);
    }
    EXPECT_EQ(marked, 300);
    const std::vector<uint8_t> bytes = written(r, 0);
    uglDelete(&r);
    ASSERT_FALSE(bytes.empty());
    const std::string out = tempPath("autohint-cjk");
    ASSERT_TRUE(face.writeWith(bytes, out));
    const std::string said = runPython(kStems, {out, "0", "-", gids});
    EXPECT_EQ(badLines(said), "");
    EXPECT_NE(said.find("checked 300 hinted 300"), std::string::npos) << said.substr(0, 400);
    EXPECT_TRUE(otsPasses(out));
    std::remove(out.c_str());
}

namespace {

// Two bars 100 wide, 0..top high, at x0 and x0 + 400 in a 1000 em, with
// their left side bearing at x0.
RwbCharacter *twoBars(float x0, float top, bool marked)
{
    RwbCharacter *rec = rwb_new();
    rwb_path_begin(rec);
    rwb_set_format(rec, RWB_FORMAT_BE);
    rwb_set_unit(rec, 1000);
    for (const float left : {x0, x0 + 400}) {
        rwb_path_moveto(rec, left, 0);
        rwb_path_lineto(rec, left, top);
        rwb_path_lineto(rec, left + 100, top);
        rwb_path_lineto(rec, left + 100, 0);
    }
    rwb_path_end(rec);
    rwb_set_metrics(rec, -1, x0 + 600, x0, 0, 0);
    rwb_set_mark(rec, marked ? 1 : 0);
    return rec;
}

} // namespace

// The outline and hint block one glyph of a CFF write gets: hints for a
// marked glyph, none for another, and for one the hinter cannot take a
// warning naming it and the glyph as edited.
TEST(CffAutohintGlyph, OutlineAndHintBlock)
{
    struct Case {
        const char *name;
        float x0, top;
        bool marked;
        SfntStatus status;
        bool hinted;
        const char *said;
        std::vector<float> vstems; // as the display gets them
        bool given = true; // the parameters set, as a save sets them
    };
    const Case cases[] = {
        {"a marked glyph", 80, 700, true, 0, true, "autohint(36) : (*ppah)->hint_count = 3\n", {80, 180, 480, 580}},
        {"an unmarked glyph", 80, 700, false, 0, false, "", {}},
        {"coordinates beyond 16 bits", 80, 40000, true, 4,
         false, "[WARNING] uglIndexRwbDataT1HintsAlloc(pugl,index=36) failed with error code 4.\n", {}},
        // The TrueType road's defaults: straight and curve stems.
        {"a marked glyph, no parameters ever set", 80, 700, true, 0, true,
         "flags = 0x00000003, stemtol = 10, stemlen = 500, bodysize = 15000\n", {80, 180, 480, 580}, false},
    };
    Face face(kFreeSerif, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UGLRepository *r = face.repository();
        ASSERT_NE(r, nullptr);
        if (c.given)
            defaultParams(r, kFreeSerif, 0, 1000);
        RwbCharacter *bars = twoBars(c.x0, c.top, c.marked);
        ASSERT_EQ(uglIndexSetRwb(r, 36, bars, 1), 0);
        rwb_delete(&bars);
        RwbCharacter *outline = nullptr;
        T1Hints *hints = nullptr;
        testing::internal::CaptureStdout();
        const SfntStatus status = uglIndexRwbDataT1HintsAlloc(r, 36, &outline, &hints);
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, c.status);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(hints != nullptr, c.hinted);
        if (hints) {
            EXPECT_NE(outline, uglGetEditedOutline(r, 36));
            EXPECT_EQ(hints->hint_count, 3);
            rwb_delete(&outline);
            t1hints_delete(&hints);
        } else {
            EXPECT_EQ(outline, uglGetEditedOutline(r, 36));
        }
        StemArrays *stems = nullptr;
        testing::internal::CaptureStdout();
        const SfntStatus shown = uglGetGlyphHints(r, 36, &stems);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(shown, c.status ? 1 : 0);
        if (c.vstems.empty()) {
            EXPECT_EQ(stems, nullptr);
        } else {
            ASSERT_NE(stems, nullptr);
            ASSERT_EQ(StemArraysVCount(stems), c.vstems.size());
            for (size_t k = 0; k < c.vstems.size(); ++k)
                EXPECT_NEAR(StemArraysV(stems)[k], c.vstems[k], 0.01) << k;
            ASSERT_EQ(StemArraysHCount(stems), 2u);
            EXPECT_NEAR(StemArraysH(stems)[0], 0, 0.01);
            EXPECT_NEAR(StemArraysH(stems)[1], 20, 0.01);
        }
        StemArraysFree(&stems);
        // (A charstring cannot carry the third case's heights at all.)
        if (c.status == 0)
            EXPECT_FALSE(written(r, 0).empty());
        uglDelete(&r);
    }
}
